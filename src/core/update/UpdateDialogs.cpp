/*
 * Maps each kind of update dialog to the catalog ids of its texts. Every dialog keeps the default
 * title. Only Offer and Wait get a footer, and any text a case leaves unset stays 0.
 */
#include "update/UpdateDialogs.h"
#include "catalog/MessageIds.h"

namespace skimbolt {

TUpdateDialogTexts UpdateDialogTexts(TUpdateDialog dialog) {
  TUpdateDialogTexts texts;
  // There is a case for every enumerator. A value outside them leaves only the title set.
  switch (dialog) {
    case TUpdateDialog::Verify:
      texts.InstructionId = msg::UpdateSearching;
      texts.ContentId = msg::OnlineUpdateModuleVerifying;
      break;
    case TUpdateDialog::Offer:
      texts.InstructionId = msg::UpdateAvailable;
      texts.ContentId = msg::NewVersionProductAvailable;
      texts.FooterId = msg::WeRecommendPerformingUpdate;
      break;
    case TUpdateDialog::Download:
      texts.InstructionId = msg::UpdateDownloading;
      texts.ContentId = msg::OnlineUpdateModuleDownloading;
      break;
    case TUpdateDialog::Wait:
      texts.InstructionId = msg::Restarting;
      texts.ContentId = msg::OnlineUpdateModuleWill;
      // This footer is filled with the countdown's remaining seconds, which RunProgress takes from
      // its `footer` callback.
      texts.FooterId = msg::RestartSeconds;
      break;
    case TUpdateDialog::Aborted:
      texts.InstructionId = msg::UpdateAborted;
      texts.ContentId = msg::UpdateProductHasBeen;
      break;
    case TUpdateDialog::Setup:
      texts.InstructionId = msg::Setup;
      texts.ContentId = msg::OnlineUpdateModuleSetting;
      break;
    case TUpdateDialog::Success:
      texts.InstructionId = msg::Welcome;
      texts.ContentId = msg::UpdatedOperationalWeHope;
      break;
    case TUpdateDialog::Error:
      texts.InstructionId = msg::UpdateError;
      texts.ContentId = msg::UpdateUnreachable;
      break;
    case TUpdateDialog::NoUpdate:
      texts.InstructionId = msg::NoUpdate;
      texts.ContentId = msg::ProductUpDateTheres;
      break;
    // This is only the default content. Callers that show NotStarted usually pass a messageId that
    // overrides it.
    case TUpdateDialog::NotStarted:
      texts.InstructionId = msg::UpdateError;
      texts.ContentId = msg::UpdateNoDigest;
      break;
    // Only the interactive check reaches this dialog. A silent check with no server ends without a
    // dialog.
    case TUpdateDialog::NoServer:
      texts.InstructionId = msg::NoUpdateServer;
      texts.ContentId = msg::NoUpdateServerSet;
      break;
  }
  return texts;
}

}  // namespace skimbolt
