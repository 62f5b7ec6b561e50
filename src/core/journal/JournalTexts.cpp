#include "journal/JournalTexts.h"

#include "catalog/CatalogFormat.h"
#include "catalog/MessageCatalog.h"

namespace skimbolt {

std::string JournalFaultWords(TJournalFault fault) {
  switch (fault) {
    case TJournalFault::Full: return GetCatalogText(kJournalMsgFull);
    case TJournalFault::Locked: return GetCatalogText(kJournalMsgLocked);
    case TJournalFault::Damaged: return GetCatalogText(kJournalMsgDamaged);
    case TJournalFault::Missing: return GetCatalogText(kJournalMsgMissing);
    case TJournalFault::None:
    case TJournalFault::Unwritable: break;
  }
  return GetCatalogText(kJournalMsgUnwritable);
}

std::string JournalFaultText(const std::string &path, TJournalFault fault) {
  return FormatCatalog(GetCatalogText(kJournalMsgFault), {path, JournalFaultWords(fault)});
}

std::string JournalReadFaultText(const std::string &path, TJournalFault fault) {
  return FormatCatalog(GetCatalogText(kJournalMsgCannotRead), {path, JournalFaultWords(fault)});
}

}  // namespace skimbolt
