#pragma once
// The catalog's words of the walk journal (data/catalog/journal.txt).

#include <string>

#include "journal/JournalDatabase.h"

namespace skimbolt {

inline constexpr int kJournalMsgFault = 8850;        // %s %s: the file, the fault's words
inline constexpr int kJournalMsgFull = 8851;
inline constexpr int kJournalMsgLocked = 8852;
inline constexpr int kJournalMsgDamaged = 8853;
inline constexpr int kJournalMsgUnwritable = 8854;
inline constexpr int kJournalMsgMissing = 8855;
inline constexpr int kJournalMsgCannotRead = 8856;   // %s %s: the file, the fault's words
inline constexpr int kJournalMsgRestored = 8857;     // %s %d %d %d: file, sites, going on, identifiers
// The desktop program's offer to restore a walk that did not end.
inline constexpr int kJournalMsgRestoreTitle = 8870;
inline constexpr int kJournalMsgRestoreInstruction = 8871;
inline constexpr int kJournalMsgRestoreContent = 8872;  // %d %d %d: sites, not ended, findings

// The fault's words ("the disk is full.").
std::string JournalFaultWords(TJournalFault fault);
// A journal that failed while walking: the walk goes on without it.
std::string JournalFaultText(const std::string &path, TJournalFault fault);
// A journal that cannot be read (restoring, merging).
std::string JournalReadFaultText(const std::string &path, TJournalFault fault);

}  // namespace skimbolt
