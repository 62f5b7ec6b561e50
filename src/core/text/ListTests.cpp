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
    if (entry.empty() || entry.size() > text.size() || AnsiLowerChar(entry.back()) != AnsiLowerChar(text.back()))
      return false;
    // Only the first occurrence counts: it must end at the end of the text.
    // So the text must end with the entry (a short comparison that refuses
    // almost every entry), and no earlier occurrence may exist: one that
    // starts before the last one ends before the end of the text.
    const std::size_t from = text.size() - entry.size();
    if (!std::equal(entry.begin(), entry.end(), text.begin() + static_cast<std::ptrdiff_t>(from),
                    SameLetterIgnoringCase))
      return false;
    const std::string_view before = text.substr(0, text.size() - 1);
    return std::search(before.begin(), before.end(), entry.begin(), entry.end(), SameLetterIgnoringCase) ==
           before.end();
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
