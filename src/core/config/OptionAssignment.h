#pragma once
// One option set from its text, as a program's --set KEY=VALUE gives it: the
// key is looked up, the text read by the parameter's kind and the value held
// against the setting's range. Each program words the outcome itself.

#include <cstdint>
#include <string>
#include <string_view>

#include "config/Options.h"

namespace skimbolt {

enum class TOptionAssignOutcome : std::uint8_t {
  Set = 0,
  UnknownOption = 1,  // no parameter has that key
  BadBoolean = 2,     // a boolean parameter, text not a boolean
  BadInteger = 3,     // an integer parameter, text not a 32-bit integer
  Refused = 4,        // a value of the right kind outside the setting's range
};

struct TOptionAssignResult {
  TOptionAssignOutcome Outcome = TOptionAssignOutcome::Set;
  std::string Name;     // the parameter's own name (its letter case), empty when unknown
  std::string Refusal;  // Refused: the catalog's words for it
};

// Sets option `key` from `text` in memory when it is a valid value; otherwise
// leaves the options as they are and says why.
TOptionAssignResult AssignOptionText(TOptions &options, std::string_view key, std::string_view text);

}  // namespace skimbolt
