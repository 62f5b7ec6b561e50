/*
 * Compiles the pattern of each enabled rule in every list of the shared table. A rule that the
 * engine rejects is disabled in place and returned as a record that names its list, row, names and
 * compile error.
 */
#include "analysis/rules/RuleValidation.h"

#include "platform/RegExpr.h"

namespace skimbolt {

std::vector<TRefusedRule> RefuseInvalidRules(TRuleLists &lists) {
  std::vector<TRefusedRule> refused;
  for (const TRuleListInfo &info : RuleListTable()) {
    TManagedRegEx &list = lists.*info.List;
    // The loop stops at the shorter of the row count and the EN column, so indexing EN stays in
    // range.
    for (std::size_t row = 0; row < list.RowCount() && row < list.EN.size(); ++row) {
      // Only an EN of exactly "1" counts as enabled, the same test the matcher uses, so disabled
      // rules are never compiled here.
      if (list.EN[row] != "1") continue;
      try {
        TRegExpr engine(list.RE[row]);
        engine.Compile();
      } catch (const ERegExpr &error) {
        TRefusedRule rule;
        rule.List = info.Number;
        rule.ListMember = std::string(info.Member);
        rule.Failure.Row = row;
        rule.Failure.NameEnglish = std::string(list.Cell(2, row));
        rule.Failure.NameFrench = std::string(list.Cell(1, row));
        rule.Failure.Pattern = list.RE[row];
        rule.Failure.ErrorCode = error.ErrorCode();
        rule.Failure.Position = error.CompilerErrorPos();
        list.EN[row].assign(1, '0');  // not a literal assignment: GCC 12 misreads it
        refused.push_back(std::move(rule));
      }
    }
  }
  return refused;
}

}  // namespace skimbolt
