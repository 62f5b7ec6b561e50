#pragma once
// Stateless text operations shared by the whole program. Texts are 8-bit
// byte strings. Offsets are 0-based; "contains" means exact, case-sensitive
// substring search unless a function says otherwise. An empty search text is
// never found. All functions may be called from any thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/AnsiCase.h"
#include "analysis/CdataSections.h"
#include "analysis/ElapsedTime.h"
#include "analysis/EntityDecoding.h"
#include "analysis/LinkValues.h"
#include "analysis/StringObject.h"
#include "analysis/TitleCase.h"

namespace skimbolt {

using TStringList = std::vector<std::string>;

// ---- Regular-expression operations (dialect: platform/RegExpr.h) ----------

// Every match and every non-empty sub-match, in order, with greedy matching
// switched off unless the pattern's own modifier group switches it on. The
// search stops once `budgetMs` milliseconds have passed (checked after each
// match; a single search step is not interrupted). An item that occurs inside
// an item already kept is dropped. Throws ERegExpr.
TStringList FindAllMatches(std::string_view pattern, std::string_view text, std::int64_t budgetMs);
// As FindAllMatches, greedy by default and without time limit: for short texts.
TStringList CollectMatches(std::string_view pattern, std::string_view text);
// The first non-empty item of that collection (normally the whole first match), or "".
std::string FirstMatch(std::string_view pattern, std::string_view text);
// Every match replaced; with `substitute`, "$n" references are expanded.
std::string ReplaceAllRegex(std::string_view pattern, std::string_view text, std::string_view replacement,
                            bool substitute);
// `search` (a pattern) replaced case-insensitively, without substitution.
std::string ReplaceNoCase(std::string_view search, std::string_view replacement, std::string_view text);

// ---- Plain text operations -------------------------------------------------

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
// Decimal n left-padded with "0" to at least `width` digits.
std::string ZeroPad(std::int64_t n, int width);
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
// Ignoring case, some entry occurs at the start of text.
bool StartsWithAny(std::string_view text, const TStringList &list);
// Ignoring case, the first occurrence of some entry in text ends at its end.
bool EndsWithAny(std::string_view text, const TStringList &list);
// Text occurs inside some entry (an empty text never does).
bool ContainedInAny(std::string_view text, const TStringList &list);
bool InList(std::string_view text, const TStringList &list);
// Index of the first entry equal to text, or -1.
int IndexInList(std::string_view text, const TStringList &list);
std::string BoolToText(bool b);
// Trailing characters whose code is not above the code of c removed.
std::string TrimRightUpTo(std::string_view text, char c);
// Text cut to its first n characters, then pad appended until the length is
// at least n (a longer pad can overshoot; an empty pad adds nothing).
std::string PadRight(int n, std::string_view pad, std::string_view text);
// Text cut to its last n characters, then pad prepended until the length is at least n.
std::string PadLeft(int n, std::string_view pad, std::string_view text);
// Text centred in n characters; an odd remainder goes to the right.
std::string PadCentre(int n, std::string_view pad, std::string_view text);

}  // namespace skimbolt
