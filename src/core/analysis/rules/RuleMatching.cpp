#include "analysis/rules/RuleMatching.h"

#include "platform/RegExpr.h"

namespace skimbolt {

bool MatchRuleList(std::string_view text, const TManagedRegEx &list) {
  const std::size_t rules = list.RowCount();
  for (std::size_t i = 0; i < rules; ++i) {
    // A missing flag (short EN column) is not "1": the rule is skipped.
    if (i >= list.EN.size() || list.EN[i] != "1") continue;
    TRegExpr engine(list.RE[i]);
    if (engine.Exec(text)) return true;
  }
  return false;
}

bool AcceptedByRules(int mode, std::string_view text, const TManagedRegEx &inclusionList,
                     const TManagedRegEx &exclusionList) {
  switch (mode) {
    case rfmInclusion:
      return MatchRuleList(text, inclusionList);
    case rfmExclusion:
      return !MatchRuleList(text, exclusionList);
    default:
      return true;
  }
}

}  // namespace skimbolt
