#pragma once
// Testing a text against a rule list, and the inclusion/exclusion filter
// built on it.
//
// A rule whose search fails (a pattern that does not compile, or a search
// that ran over the regular-expression engine's limits on this text) is a
// TRuleFailure: handed to the caller's sink, when one is given, and the list
// goes on with its next rule as if that rule had not matched; without a sink
// it is thrown as ERuleFailure (an ERegExpr). Either way the failure names
// its rule.

#include <stdexcept>
#include <string>
#include <string_view>

#include "analysis/rules/ManagedRegEx.h"
#include "platform/RegExpr.h"

namespace skimbolt {

// One rule that could not be tried on a text.
struct TRuleFailure {
  std::size_t Row = 0;        // the rule's row in its list
  std::string NameEnglish;    // the rule's names (NAE, NAF) as the list holds them
  std::string NameFrench;
  std::string Pattern;        // the rule's regular expression
  int ErrorCode = 0;          // the engine's error code
  std::ptrdiff_t Position = -1;  // offset in the pattern of a compile error; -1 for a search failure
};

// An engine error that names its rule (caught as an ERegExpr too).
class ERuleFailure : public ERegExpr {
 public:
  explicit ERuleFailure(TRuleFailure failure)
      : ERegExpr("rule " + failure.Pattern + " failed", failure.ErrorCode, failure.Position),
        failure_(std::move(failure)) {}
  const TRuleFailure &Failure() const noexcept { return failure_; }

 private:
  TRuleFailure failure_;
};

// Receives the rules that failed; called on the matching thread.
class IRuleFailureSink {
 public:
  virtual ~IRuleFailureSink() = default;
  virtual void RuleFailed(const TRuleFailure &failure) = 0;
};

// True when at least one enabled rule (EN exactly "1") finds a match anywhere
// in `text`. Rules are tried in list order and the first match answers; the
// kind plays no part. An empty list never matches. Each pattern is compiled
// with its own engine object, so concurrent readers share no state. A rule
// that fails goes to `failures` (see above) or is thrown as ERuleFailure.
bool MatchRuleList(std::string_view text, const TManagedRegEx &list, IRuleFailureSink *failures = nullptr);

// Values of the inclusion/exclusion mode settings.
enum TRuleFilterMode : int {
  rfmAll = 0,        // no list consulted: every text accepted
  rfmInclusion = 1,  // accepted only when the inclusion list matches
  rfmExclusion = 2,  // accepted only when the exclusion list does not match
};

// Whether `text` passes the filter selected by `mode`; any mode value other
// than 1 and 2 behaves as 0. Only the list the mode names is consulted.
bool AcceptedByRules(int mode, std::string_view text, const TManagedRegEx &inclusionList,
                     const TManagedRegEx &exclusionList, IRuleFailureSink *failures = nullptr);

}  // namespace skimbolt
