#include "update/UpdateDialogs.h"

namespace skimbolt {

TUpdateDialogTexts UpdateDialogTexts(TUpdateDialog dialog) {
  TUpdateDialogTexts texts;
  switch (dialog) {
    case TUpdateDialog::Verify: texts.InstructionId = 5000; texts.ContentId = 5001; break;
    case TUpdateDialog::Offer: texts.InstructionId = 5002; texts.ContentId = 5003; texts.FooterId = 5007; break;
    case TUpdateDialog::Download: texts.InstructionId = 5008; texts.ContentId = 5009; break;
    case TUpdateDialog::Wait: texts.InstructionId = 5010; texts.ContentId = 5011; texts.FooterId = 5012; break;
    case TUpdateDialog::Aborted: texts.InstructionId = 5013; texts.ContentId = 5014; break;
    case TUpdateDialog::Setup: texts.InstructionId = 5015; texts.ContentId = 5016; break;
    case TUpdateDialog::Success: texts.InstructionId = 606; texts.ContentId = 605; break;
    case TUpdateDialog::Error: texts.InstructionId = 5023; texts.ContentId = 601; break;
    case TUpdateDialog::NoUpdate: texts.InstructionId = 3071; texts.ContentId = 3070; break;
    case TUpdateDialog::NotStarted: texts.InstructionId = 5023; texts.ContentId = 8800; break;
    case TUpdateDialog::NoServer: texts.InstructionId = 8808; texts.ContentId = 8807; break;
  }
  return texts;
}

}  // namespace skimbolt
