#include "text/ListTests.h"

#include <algorithm>

#include "platform/AsciiText.h"
#include "text/Utf8Text.h"

namespace skimbolt {

namespace {

bool SameLetterIgnoringCase(char a, char b) { return LowerAscii(a) == LowerAscii(b); }

// Whether the first occurrence of `entry` in `text` (case already folded by
// `same`) ends at the end of the text.
template <typename TSame>
bool FirstOccurrenceEndsText(std::string_view text, std::string_view entry, TSame same) {
  if (entry.empty() || entry.size() > text.size() || !same(entry.back(), text.back())) return false;
  // The text must end with the entry (a short comparison that refuses almost
  // every entry), and no earlier occurrence may exist: one that starts
  // before the last one ends before the end of the text.
  const std::size_t from = text.size() - entry.size();
  if (!std::equal(entry.begin(), entry.end(), text.begin() + static_cast<std::ptrdiff_t>(from), same)) return false;
  const std::string_view before = text.substr(0, text.size() - 1);
  return std::search(before.begin(), before.end(), entry.begin(), entry.end(), same) == before.end();
}

bool SameByte(char a, char b) { return a == b; }

}  // namespace

// Both run for every link a walker reads (media and extension filters): on
// ASCII they compare in place instead of lower-casing the text and every
// entry per call. Lower-casing keeps ASCII ASCII and every byte offset, so
// texts with other letters compare their lowered copies the same way.
bool StartsWithAny(std::string_view text, const TStringList &list) {
  const bool textAscii = !HasNonAscii(text);
  std::string loweredText;
  return std::any_of(list.begin(), list.end(), [&](const std::string &entry) {
    if (entry.empty() || entry.size() > text.size()) return false;
    if (textAscii && !HasNonAscii(entry))
      return std::equal(entry.begin(), entry.end(), text.begin(), SameLetterIgnoringCase);
    if (loweredText.empty()) loweredText = Utf8LowerCase(text);
    return std::string_view(loweredText).starts_with(Utf8LowerCase(entry));
  });
}

bool EndsWithAny(std::string_view text, const TStringList &list) {
  const bool textAscii = !HasNonAscii(text);
  std::string loweredText;
  return std::any_of(list.begin(), list.end(), [&](const std::string &entry) {
    if (entry.empty() || entry.size() > text.size()) return false;
    if (textAscii && !HasNonAscii(entry)) return FirstOccurrenceEndsText(text, entry, SameLetterIgnoringCase);
    if (loweredText.empty()) loweredText = Utf8LowerCase(text);
    return FirstOccurrenceEndsText(loweredText, Utf8LowerCase(entry), SameByte);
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
