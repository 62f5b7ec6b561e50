/*
 * Implements the shared text helpers. The regex helpers each build their own TRegExpr per call,
 * gather the whole match and every non-empty sub-match into a raw list, and pass that list through
 * KeepUncontained to drop repeats and items found inside earlier ones. The plain replacements
 * choose between the repeated loop of RepeatedReplace.h, ReplaceOnce and the regex path, depending
 * on whether the replacement contains the search text. The remaining helpers (splitting, padding,
 * case-insensitive list tests) share no state.
 */
#include "analysis/TextHelpers.h"

#include <algorithm>
#include <chrono>
#include <string_view>
#include <unordered_set>

#include "analysis/RepeatedReplace.h"
#include "platform/RegExpr.h"

namespace skimbolt {

namespace {

// Appends each raw item unless it occurs inside an item already kept. The
// kept items are also laid end to end in one text, so that one search covers
// all of them; a hit that straddles two items does not count.
TStringList KeepUncontained(const TStringList &raw) {
  TStringList result;
  std::string joined;
  std::vector<std::size_t> ends;  // end offset of each kept item in `joined`
  // Views into the items of `raw`, which outlives this function, so an exact duplicate is skipped
  // without searching `joined`.
  std::unordered_set<std::string_view> seen;
  for (const auto &item : raw) {
    if (item.empty() || seen.count(item)) continue;
    bool contained = false;
    // Searching again from p + 1 also finds overlapping hits, so a straddling first hit does not
    // hide a later hit that lies inside one item.
    for (std::size_t p = joined.find(item); p != std::string::npos; p = joined.find(item, p + 1)) {
      // The kept item in which the hit starts is the first one whose end offset is above p. Since
      // p is below joined.size(), which is ends.back(), the index is always valid. Example: kept
      // "ab" and "cd" give joined "abcd" and ends {2,4}. "bc" hits at 1, owner 0, and 1+2 > 2, so
      // it straddles and is kept. "c" hits at 2, owner 1, and 3 <= 4, so it is dropped.
      const std::size_t owner = static_cast<std::size_t>(std::upper_bound(ends.begin(), ends.end(), p) - ends.begin());
      if (p + item.size() <= ends[owner]) {
        contained = true;
        break;
      }
    }
    if (contained) continue;
    result.push_back(item);
    joined += item;
    ends.push_back(joined.size());
    seen.insert(item);
  }
  return result;
}

// Group 0 is the whole match and 1..groups are the sub-matches. Empty groups are skipped, so an
// empty match adds nothing.
void AppendSubMatches(const TRegExpr &re, int groups, TStringList &raw) {
  for (int i = 0; i <= groups; ++i) {
    std::string item = re.Match(i);
    if (!item.empty()) raw.push_back(std::move(item));
  }
}

}  // namespace

TStringList FindAllMatches(std::string_view pattern, std::string_view text, std::int64_t budgetMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(budgetMs);
  TRegExpr re;
  re.SetModifier('g', false);
  re.SetExpression(pattern);
  const int groups = re.SubExprCount();
  TStringList raw;
  for (bool found = re.Exec(text); found; found = re.ExecNext()) {
    AppendSubMatches(re, groups, raw);
    // The clock is checked only after the items of a match are stored, so even a zero budget keeps
    // the first match.
    if (std::chrono::steady_clock::now() > deadline) break;
  }
  return KeepUncontained(raw);
}

TStringList CollectMatches(std::string_view pattern, std::string_view text) {
  TRegExpr re(pattern);
  const int groups = re.SubExprCount();
  TStringList raw;
  for (bool found = re.Exec(text); found; found = re.ExecNext()) AppendSubMatches(re, groups, raw);
  return KeepUncontained(raw);
}

std::string FirstMatch(std::string_view pattern, std::string_view text) {
  TRegExpr re(pattern);
  const int groups = re.SubExprCount();
  // Group 0 is tried first, so sub-matches are returned only when the whole match is empty.
  for (bool found = re.Exec(text); found; found = re.ExecNext())
    for (int i = 0; i <= groups; ++i)
      if (std::string item = re.Match(i); !item.empty()) return item;
  return std::string();
}

std::string ReplaceAllRegex(std::string_view pattern, std::string_view text, std::string_view replacement,
                            bool substitute) {
  TRegExpr re(pattern);
  return re.Replace(text, replacement, substitute);
}

std::string ReplaceNoCase(std::string_view search, std::string_view replacement, std::string_view text) {
  // The "(?i)" prefix turns on case-insensitive matching. Any regex characters in `search` keep
  // their meaning.
  return ReplaceAllRegex("(?i)" + std::string(search), text, replacement, false);
}

std::size_t CountChar(std::string_view text, char c) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), c));
}

std::string RemoveFirst(std::string_view s, std::string_view text) {
  // An empty s is treated as absent, so the text comes back unchanged.
  std::size_t p = s.empty() ? std::string_view::npos : text.find(s);
  if (p == std::string_view::npos) return std::string(text);
  std::string out(text);
  out.erase(p, s.size());
  return out;
}

std::string CutAt(std::string_view s, std::string_view text) {
  std::size_t p = s.empty() ? std::string_view::npos : text.find(s);
  return std::string(text.substr(0, p));
}

std::string FieldAt(std::string_view text, int n, char sep) {
  if (n < 1) return std::string();
  std::size_t from = 0;
  // Skips n-1 separators. Example: "a,b,,c" gives "" for n 3 (an empty field), "c" for n 4, and ""
  // for n 5, where the fourth separator is missing.
  for (int field = 1; field < n; ++field) {
    std::size_t p = text.find(sep, from);
    if (p == std::string_view::npos) return std::string();
    from = p + 1;
  }
  std::size_t end = text.find(sep, from);
  return std::string(text.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from));
}

std::string ReplaceAllPlain(std::string_view search, std::string_view replacement, std::string_view text) {
  if (search.empty()) return std::string(text);
  // A repeated plain replace would keep finding the search text it had just inserted, so this case
  // goes through the regex replacement instead.
  if (replacement.find(search) != std::string_view::npos) return ReplaceAllRegex(search, text, replacement, true);
  return ReplaceRepeatedly(text, search, replacement);
}

std::string ReplaceAllByChar(std::string_view search, char c, std::string_view text) {
  // The view over `c` lives only for this call, which is enough because the result is a new
  // string.
  return ReplaceAllPlain(search, std::string_view(&c, 1), text);
}

std::string ReplaceByCharPlain(std::string_view search, char c, std::string_view text) {
  // Replacing a character by itself changes nothing (and would never end as a loop).
  if (search.size() == 1 && search[0] == c) return std::string(text);
  return ReplaceRepeatedly(text, search, std::string_view(&c, 1));
}

std::string ReplaceEachOccurrence(std::string_view text, std::string_view search, std::string_view replacement) {
  if (search.empty()) return std::string(text);
  if (replacement.find(search) != std::string_view::npos) return ReplaceOnce(text, search, replacement);
  return ReplaceRepeatedly(text, search, replacement);
}

std::string DecodeNumberEscapes(std::string_view input) {
  std::string text(input);
  // Stops as soon as no "#" is left. Because codes are tried from 255 down, a "#" produced by
  // "#035" can still join the digits after it, but only for codes below 35, which have not been
  // tried yet.
  for (int n = 255; n >= 0; --n) {
    if (text.find('#') == std::string::npos) break;
    const std::string search = "#" + ZeroPad(n, 3);
    if (text.find(search) != std::string::npos)
      text = ReplaceRepeatedly(text, search, std::string(1, static_cast<char>(n)));
  }
  return text;
}

std::string ControlCharsToSpaces(std::string_view text) {
  std::string out(text);
  for (char &c : out)
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  return out;
}

std::string ZeroPad(std::int64_t n, int width) {
  std::string digits = std::to_string(n < 0 ? -n : n);
  const int sign = n < 0 ? 1 : 0;
  // The width counts the sign. Example: ZeroPad(-7, 3) pads "7" to "07" and returns "-07".
  if (static_cast<int>(digits.size()) + sign < width)
    digits.insert(0, static_cast<std::size_t>(width - sign) - digits.size(), '0');
  return sign ? "-" + digits : digits;
}

std::string LeadingDigits(std::string_view text) {
  std::size_t k = 0;
  while (k < text.size() && text[k] >= '0' && text[k] <= '9') ++k;
  return std::string(text.substr(0, k));
}

std::string BeforeSlash(std::string_view text) { return std::string(text.substr(0, text.find_first_of("/\\"))); }

std::string AfterLastSlash(std::string_view text) {
  std::size_t p = text.find_last_of("/\\");
  return std::string(p == std::string_view::npos ? text : text.substr(p + 1));
}

std::string BeforeChar(std::string_view text, char c) { return std::string(text.substr(0, text.find(c))); }

void SplitByChar(std::string_view text, char c, TStringList &list) {
  list.clear();
  std::size_t from = 0;
  // The `<=` lets the piece after the last separator be read. Empty pieces are skipped, so "a,,b,"
  // gives {"a","b"}.
  while (from <= text.size()) {
    std::size_t p = text.find(c, from);
    if (p == std::string_view::npos) p = text.size();
    if (p > from) list.emplace_back(text.substr(from, p - from));
    from = p + 1;
  }
}

TStringList SplitByChar(std::string_view text, char c) {
  TStringList list;
  SplitByChar(text, c, list);
  return list;
}

namespace {
bool SameLetterIgnoringCase(char a, char b) { return AnsiLowerChar(a) == AnsiLowerChar(b); }
}  // namespace

// Both run for every link a walker reads (media and extension filters): they
// compare in place instead of lower-casing the text and every entry per call.
bool StartsWithAny(std::string_view text, const TStringList &list) {
  return std::any_of(list.begin(), list.end(), [&](const std::string &entry) {
    // The length test keeps std::equal inside text. Letters are compared through AnsiLowerChar one
    // pair at a time.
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
  // Here the text is searched inside each entry, not the entry inside the text.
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

std::string BoolToText(bool b) { return b ? "True" : "False"; }

std::string TrimRightUpTo(std::string_view text, char c) {
  std::size_t end = text.size();
  while (end > 0 && static_cast<unsigned char>(text[end - 1]) <= static_cast<unsigned char>(c)) --end;
  return std::string(text.substr(0, end));
}

std::string PadRight(int n, std::string_view pad, std::string_view text) {
  const std::size_t width = n < 0 ? 0 : static_cast<std::size_t>(n);
  std::string out(text.substr(0, width));
  if (pad.empty()) return out;
  while (out.size() < width) out.append(pad);
  return out;
}

std::string PadLeft(int n, std::string_view pad, std::string_view text) {
  const std::size_t width = n < 0 ? 0 : static_cast<std::size_t>(n);
  // Keeps the last `width` characters, so the text's end survives cutting.
  std::string out(text.size() > width ? text.substr(text.size() - width) : text);
  if (pad.empty()) return out;
  std::string prefix;
  while (prefix.size() + out.size() < width) prefix.append(pad);
  return prefix + out;
}

std::string PadCentre(int n, std::string_view pad, std::string_view text) {
  const int length = static_cast<int>(text.size());
  // Example: n 8, "abc", pad "-": a = 2, so PadLeft gives "--abc" and PadRight gives "--abc---".
  // When n is below the length, a is negative. For n 1 and "abcd", a = -1, PadLeft(3) gives "bcd",
  // and PadRight(1) gives "b".
  const int a = (n - length) / 2;  // C++ division truncates toward zero
  return PadRight(n, pad, PadLeft(length + a, pad, text));
}

}  // namespace skimbolt
