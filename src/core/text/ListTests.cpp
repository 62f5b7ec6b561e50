#include "text/ListTests.h"

#include <algorithm>

#include "text/AnsiCase.h"

namespace skimbolt {

namespace {
bool SameLetterIgnoringCase(char a, char b) { return AnsiLowerChar(a) == AnsiLowerChar(b); }
}  // namespace

// Both run for every link a walker reads (media and extension filters): they
// compare in place instead of lower-casing the text and every entry per call.
bool StartsWithAny(std::string_view text, const TStringList &list) {
  return std::any_of(list.begin(), list.end(), [&](const std::string &entry) {
    return !entry.empty() && entry.size() <= text.size() &&
           std::equal(entry.begin(), entry.end(), text.begin(), SameLetterIgnoringCase);
  });
}

bool EndsWithAny(std::string_view text, const TStringList &list) {
  return std::any_of(list.begin(), list.end(), [&](const std::string &entry) {
    if (entry.empty()) return false;
    // Only the first occurrence counts: it must end at the end of the text.
    const auto at = std::search(text.begin(), text.end(), entry.begin(), entry.end(), SameLetterIgnoringCase);
    return at != text.end() && static_cast<std::size_t>(at - text.begin()) + entry.size() == text.size();
  });
}

bool ContainedInAny(std::string_view text, const TStringList &list) {
  if (text.empty()) return false;
  return std::any_of(list.begin(), list.end(),
                     [&](const std::string &entry) { return entry.find(text) != std::string::npos; });
}

bool InList(std::string_view text, const TStringList &list) { return IndexInList(text, list) >= 0; }

int IndexInList(std::string_view text, const TStringList &list) {
  for (std::size_t k = 0; k < list.size(); ++k)
    if (list[k] == text) return static_cast<int>(k);
  return -1;
}

}  // namespace skimbolt
