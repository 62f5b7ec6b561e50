#pragma once
// The check of the rule lists made when they are loaded: a rule whose pattern
// does not compile is refused there, with its name, instead of failing every
// page of a walk. User-interface thread (the owner of the lists).

#include <string>
#include <vector>

#include "analysis/rules/RuleLists.h"
#include "analysis/rules/RuleMatching.h"

namespace skimbolt {

// One rule refused at load.
struct TRefusedRule {
  int List = 0;            // 1..17
  std::string ListMember;  // the list's member name ("BlackList"...)
  TRuleFailure Failure;    // the rule, its pattern and the compile error
};

// Compiles every enabled rule of the seventeen lists. A rule that does not
// compile is disabled (its EN becomes "0", so the walkers never try it) and
// listed, in list then row order.
std::vector<TRefusedRule> RefuseInvalidRules(TRuleLists &lists);

}  // namespace skimbolt
