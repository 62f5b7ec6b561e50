#pragma once
// The rule update step run after the program has been updated: it brings the
// update's finder/cleaner pair into the scripted-links finder and cleaner lists.

#include "analysis/rules/RuleLists.h"

namespace skimbolt {

// For each rule of the update (data/rules/update_rules.txt), appends it to its
// list unless a rule of that list already has exactly the same pattern. The
// finder and the cleaner are tested separately, so running the step again
// appends nothing. Returns the number of rules appended. Runs in the thread
// that owns the lists. Throws ERuleData on damaged built-in data.
int RunRuleUpdateStep(TRuleLists &lists);

}  // namespace skimbolt
