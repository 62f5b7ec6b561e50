#pragma once
// Plain (non-pattern) operations on byte texts (UTF-8 passes through whole): cutting, fields, splitting,
// replacement. Offsets are 0-based; "contains" means exact, case-sensitive
// substring search; an empty search text is never found. Stateless; any thread.

#include <string>
#include <string_view>

#include "text/StringList.h"

namespace skimbolt {

std::size_t CountChar(std::string_view text, char c);
// Text without the first occurrence of s.
std::string RemoveFirst(std::string_view s, std::string_view text);
// The part before the first occurrence of s (whole text when absent).
std::string CutAt(std::string_view s, std::string_view text);
// Field n (from 1) of text split at sep; "" when there are fewer fields.
std::string FieldAt(std::string_view text, int n, char sep);
// Every occurrence of search replaced, repeatedly (see RepeatedReplace.h).
// When the replacement contains the search text, the search text is used as a
// regular expression with "$n" substitution instead.
std::string ReplaceAllPlain(std::string_view search, std::string_view replacement, std::string_view text);
std::string ReplaceAllByChar(std::string_view search, char c, std::string_view text);
// Every occurrence replaced by c, always by the plain loop.
std::string ReplaceByCharPlain(std::string_view search, char c, std::string_view text);
// Every occurrence replaced. A replacement that contains the search text is
// not looped over: each occurrence of the original text is replaced once.
std::string ReplaceEachOccurrence(std::string_view text, std::string_view search, std::string_view replacement);
// Every "#" followed by three digits naming a code n (255 down to 0) replaced
// by the character of code n.
std::string DecodeNumberEscapes(std::string_view text);
// Characters 0..31 replaced by spaces.
std::string ControlCharsToSpaces(std::string_view text);
std::string LeadingDigits(std::string_view text);
// Text before the first "/" or "\" (whole text when none).
std::string BeforeSlash(std::string_view text);
// Text after the last "/" or "\" (whole text when none).
std::string AfterLastSlash(std::string_view text);
// Text before the first c (whole text when absent).
std::string BeforeChar(std::string_view text, char c);
// `list` cleared and filled with the non-empty pieces between occurrences of c.
void SplitByChar(std::string_view text, char c, TStringList &list);
TStringList SplitByChar(std::string_view text, char c);
std::string BoolToText(bool b);
// Trailing characters whose code is not above the code of c removed.
std::string TrimRightUpTo(std::string_view text, char c);

}  // namespace skimbolt
