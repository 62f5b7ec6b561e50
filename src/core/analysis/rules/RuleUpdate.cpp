/*
 * Appends the rows of the built-in update data file to the rule lists that its sections name, and
 * counts how many it added. Each section names its list by member name, and that name is looked up
 * in the shared list table.
 */
#include "analysis/rules/RuleUpdate.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "analysis/rules/RuleDataFile.h"
#include "platform/EmbeddedData.h"

namespace skimbolt {
namespace {

TManagedRegEx &ListByMember(TRuleLists &lists, const std::string &member) {
  // The table entry holds a pointer-to-member, so the same table maps a name to the list inside
  // any TRuleLists.
  for (const TRuleListInfo &info : RuleListTable())
    if (info.Member == member) return lists.*info.List;
  throw std::runtime_error("update rules name an unknown list " + member);
}

}  // namespace

int RunRuleUpdateStep(TRuleLists &lists) {
  constexpr std::string_view kPath = "rules/update_rules.txt";
  if (!data::Exists(kPath)) throw std::runtime_error("missing data file " + std::string(kPath));
  int appended = 0;
  for (const TRuleDataSection &section : ParseRuleData(data::Find(kPath))) {
    TManagedRegEx &list = ListByMember(lists, section.List);
    for (const TRuleRow &row : section.Rows) {
      // Only the pattern is compared, so an update row is skipped even when its names or enabled
      // flag differ from those of the rule already in the list.
      if (std::find(list.RE.begin(), list.RE.end(), row.RE) != list.RE.end()) continue;
      list.AddRow(row);
      ++appended;
    }
  }
  return appended;
}

}  // namespace skimbolt
