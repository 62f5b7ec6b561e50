/*
 * Turns journal faults into catalog text: one function picks the message for a fault, and the two
 * formatters put the path and those words into the walking or reading message.
 */
#include "journal/JournalTexts.h"

#include "catalog/CatalogFormat.h"
#include "catalog/MessageCatalog.h"
#include "catalog/MessageIds.h"

namespace skimbolt {

std::string JournalFaultWords(TJournalFault fault) {
  switch (fault) {
    case TJournalFault::Full: return GetCatalogText(msg::JournalFull);
    case TJournalFault::Locked: return GetCatalogText(msg::JournalLocked);
    case TJournalFault::Damaged: return GetCatalogText(msg::JournalDamaged);
    case TJournalFault::Missing: return GetCatalogText(msg::JournalMissing);
    // None, Unwritable and any value outside the listed cases get the unwritable message.
    case TJournalFault::None:
    case TJournalFault::Unwritable: break;
  }
  return GetCatalogText(msg::JournalUnwritable);
}

std::string JournalFaultText(const std::string &path, TJournalFault fault) {
  return FormatCatalog(GetCatalogText(msg::JournalFault), {path, JournalFaultWords(fault)});
}

std::string JournalReadFaultText(const std::string &path, TJournalFault fault) {
  return FormatCatalog(GetCatalogText(msg::JournalCannotRead), {path, JournalFaultWords(fault)});
}

}  // namespace skimbolt
