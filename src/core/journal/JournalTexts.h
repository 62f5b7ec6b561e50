#pragma once
// The catalog's words of the walk journal (data/catalog/journal.txt).

#include <string>

#include "journal/JournalDatabase.h"

namespace skimbolt {

// The fault's words ("the disk is full.").
std::string JournalFaultWords(TJournalFault fault);
// A journal that failed while walking: the walk goes on without it.
std::string JournalFaultText(const std::string &path, TJournalFault fault);
// A journal that cannot be read (restoring, merging).
std::string JournalReadFaultText(const std::string &path, TJournalFault fault);

}  // namespace skimbolt
