/*
 * Applies rule lists to a text. MatchRuleList tries the enabled rules in row order and stops at
 * the first match. AcceptedByRules picks the inclusion or exclusion list by mode and turns that
 * result into accept or refuse.
 */
#include "analysis/rules/RuleMatching.h"

#include "platform/RegExpr.h"

namespace skimbolt {

bool MatchRuleList(std::string_view text, const TManagedRegEx &list, IRuleFailureSink *failures) {
  const std::size_t rules = list.RowCount();
  for (std::size_t i = 0; i < rules; ++i) {
    // A missing flag (short EN column) is not "1": the rule is skipped.
    if (i >= list.EN.size() || list.EN[i] != "1") continue;
    try {
      if (TRegExpr::MatchesIn(list.RE[i], text)) return true;
    } catch (const ERegExpr &error) {
      TRuleFailure failure;
      failure.Row = i;
      failure.NameEnglish = std::string(list.Cell(2, i));
      failure.NameFrench = std::string(list.Cell(1, i));
      failure.Pattern = list.RE[i];
      failure.ErrorCode = error.ErrorCode();
      failure.Position = error.CompilerErrorPos();
      if (!failures) throw ERuleFailure(std::move(failure));
      failures->RuleFailed(failure);
    }
  }
  return false;
}

bool AcceptedByRules(int mode, std::string_view text, const TManagedRegEx &inclusionList,
                     const TManagedRegEx &exclusionList, IRuleFailureSink *failures) {
  // An empty list refuses every text in inclusion mode and accepts every text in exclusion mode.
  // Any other mode reads neither list.
  switch (mode) {
    case rfmInclusion:
      return MatchRuleList(text, inclusionList, failures);
    case rfmExclusion:
      return !MatchRuleList(text, exclusionList, failures);
    default:
      return true;
  }
}

}  // namespace skimbolt
