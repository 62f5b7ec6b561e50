#pragma once
// Regular-expression operations over page text (dialect: platform/RegExpr.h):
// match collection with a time budget and replacement. Any thread; each call
// compiles (or takes from the thread's cache) its own engine.

#include <cstdint>
#include <string>
#include <string_view>

#include "text/StringList.h"

namespace skimbolt {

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

}  // namespace skimbolt
