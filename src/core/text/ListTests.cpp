#include "text/ListTests.h"

#include <algorithm>

#include "platform/AsciiText.h"
#include "text/Utf8Text.h"

namespace skimbolt {

namespace {

// Function objects rather than functions, so that the comparisons inline.
struct TSameLetterIgnoringAsciiCase {
  bool operator()(char a, char b) const noexcept { return LowerAscii(a) == LowerAscii(b); }
};
struct TSameByte {
  bool operator()(char a, char b) const noexcept { return a == b; }
};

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

}  // namespace

// Both run for every link a walker reads (media and extension filters): on
// an ASCII text they compare in place instead of lower-casing the text and
// every entry per call. That is exact for every entry: lower-casing keeps
// ASCII ASCII and the rest not ASCII, so an entry with other letters can
// match an ASCII text neither way. A text with other letters compares
// lowered copies, which keep every byte offset, the same way.
bool StartsWithAny(std::string_view text, const TStringList &list) {
  if (!HasNonAscii(text)) {
    return std::any_of(list.begin(), list.end(), [&](const std::string &entry) {
      return !entry.empty() && entry.size() <= text.size() &&
             std::equal(entry.begin(), entry.end(), text.begin(), TSameLetterIgnoringAsciiCase());
    });
  }
  const std::string lowered = Utf8LowerCase(text);
  return std::any_of(list.begin(), list.end(), [&](const std::string &entry) {
    return !entry.empty() && std::string_view(lowered).starts_with(Utf8LowerCase(entry));
  });
}

bool EndsWithAny(std::string_view text, const TStringList &list) {
  if (!HasNonAscii(text)) {
    return std::any_of(list.begin(), list.end(), [&](const std::string &entry) {
      return FirstOccurrenceEndsText(text, entry, TSameLetterIgnoringAsciiCase());
    });
  }
  const std::string lowered = Utf8LowerCase(text);
  return std::any_of(list.begin(), list.end(), [&](const std::string &entry) {
    return FirstOccurrenceEndsText(lowered, Utf8LowerCase(entry), TSameByte());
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
