/*
 * Byte-level text helpers, each returning a new string. The replacement functions choose between
 * the repeated loop of RepeatedReplace, a single pass, and a regular expression from RegexText,
 * depending on whether the replacement holds the search text.
 */
#include "text/PlainText.h"

#include <algorithm>
#include <string>

#include "text/Padding.h"
#include "text/RegexText.h"
#include "text/RepeatedReplace.h"

namespace skimbolt {

std::size_t CountChar(std::string_view text, char c) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), c));
}

std::string RemoveFirst(std::string_view s, std::string_view text) {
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
  // Fields count from 1: FieldAt("a,b", 2, ',') gives "b", while both n 3 and an empty middle
  // field give "".
  if (n < 1) return std::string();
  std::size_t from = 0;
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
  // Such a replacement would recreate the search text on every repeated pass. The search text is
  // then read as a pattern, so any regex metacharacters in it take effect.
  if (replacement.find(search) != std::string_view::npos) return ReplaceAllRegex(search, text, replacement, true);
  return ReplaceRepeatedly(text, search, replacement);
}

std::string ReplaceAllByChar(std::string_view search, char c, std::string_view text) {
  // This goes through ReplaceAllPlain, so a search equal to c takes the regular-expression path.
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
  // Codes go from high to low, and a decoded "#" can start a new escape: "#035012" becomes "#012"
  // at 35, then the character of code 12. The loop stops as soon as no "#" is left.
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
  // Running to one past the end lets the last piece be taken. Empty pieces are skipped, so "a,,b,"
  // splits into "a" and "b".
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

std::string BoolToText(bool b) { return b ? "True" : "False"; }

std::string TrimRightUpTo(std::string_view text, char c) {
  std::size_t end = text.size();
  while (end > 0 && static_cast<unsigned char>(text[end - 1]) <= static_cast<unsigned char>(c)) --end;
  return std::string(text.substr(0, end));
}

}  // namespace skimbolt
