#pragma once
// Testing a text against a rule list, and the inclusion/exclusion filter
// built on it.

#include <string_view>

#include "analysis/rules/ManagedRegEx.h"

namespace skimbolt {

// True when at least one enabled rule (EN exactly "1") finds a match anywhere
// in `text`. Rules are tried in list order and the first match answers; the
// kind plays no part. An empty list never matches. Each pattern is compiled
// with its own engine object, so concurrent readers share no state. A pattern
// that does not compile raises ERegExpr when its rule is reached.
bool MatchRuleList(std::string_view text, const TManagedRegEx &list);

// Values of the inclusion/exclusion mode settings.
enum TRuleFilterMode : int {
  rfmAll = 0,        // no list consulted: every text accepted
  rfmInclusion = 1,  // accepted only when the inclusion list matches
  rfmExclusion = 2,  // accepted only when the exclusion list does not match
};

// Whether `text` passes the filter selected by `mode`; any mode value other
// than 1 and 2 behaves as 0. Only the list the mode names is consulted.
bool AcceptedByRules(int mode, std::string_view text, const TManagedRegEx &inclusionList,
                     const TManagedRegEx &exclusionList);

}  // namespace skimbolt
