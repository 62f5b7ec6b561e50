#pragma once
// The built-in contents of the rule lists and of the MIME type and extension
// lists, read from the data files compiled into the program (data/rules/).

#include "analysis/rules/RuleLists.h"

namespace skimbolt {

// Empties `lists` and fills them in place with the built-in contents: the MIME
// type list, the extension list and the seventeen rule lists; then applies
// NormaliseRuleList to every rule list. Throws ERuleData (or std::runtime_error
// when a data file is missing) on damaged built-in data.
void BuildDefaultRuleLists(TRuleLists &lists);

// The program-wide lists: one instance, built with the defaults on first use,
// alive until the program ends.
TRuleLists &ProgramRuleLists();

// Rebuilds the program-wide lists with the defaults, in place (the options
// store calls it once at its creation, before loading the stored lists).
void BuildDefaultRuleLists();

}  // namespace skimbolt
