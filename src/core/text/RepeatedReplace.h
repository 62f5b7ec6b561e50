#pragma once
// The replacement loop behind the plain replace helpers: as long as `search`
// occurs in the text, its first occurrence is replaced. A replacement can join
// with its neighbours into a new occurrence, which is replaced in turn
// ("aab" with "ab" -> "a" gives "a"). Runs in one pass over the text.

#include <string>
#include <string_view>

namespace skimbolt {

// An empty `search` leaves the text unchanged. `replacement` must not contain
// `search` (the loop would never end); such a call replaces each occurrence
// of the original text once instead. A replacement at least as long as the
// search text could in theory keep producing occurrences: the loop stops after
// a number of replacements proportional to the text length.
std::string ReplaceRepeatedly(std::string_view text, std::string_view search, std::string_view replacement);

// Every non-overlapping occurrence, left to right, replaced once.
std::string ReplaceOnce(std::string_view text, std::string_view search, std::string_view replacement);

}  // namespace skimbolt
