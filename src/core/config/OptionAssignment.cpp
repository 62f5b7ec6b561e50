/*
 * Looks the key up, reads the text by the parameter's kind, asks OptionValueRefusal about the
 * value, and only then stores it with SetParameter; each early return leaves the options untouched
 * and reports the first step that failed.
 */
#include "config/OptionAssignment.h"

#include "config/OptionValueText.h"
#include "config/OptionsLoadNotices.h"

namespace skimbolt {

TOptionAssignResult AssignOptionText(TOptions &options, std::string_view key, std::string_view text) {
  TOptionAssignResult result;
  TOptionParameter *parameter = options.FindParameter(key);
  if (parameter == nullptr) {
    result.Outcome = TOptionAssignOutcome::UnknownOption;
    return result;
  }
  result.Name = parameter->Name;
  auto value = ParseOptionValue(parameter->Kind(), text);
  if (!value) {
    // Every kind other than Boolean that fails to parse is reported as BadInteger.
    result.Outcome = parameter->Kind() == TOptionKind::Boolean ? TOptionAssignOutcome::BadBoolean
                                                               : TOptionAssignOutcome::BadInteger;
    return result;
  }
  if (auto refusal = OptionValueRefusal(parameter->Name, *value)) {
    result.Outcome = TOptionAssignOutcome::Refused;
    result.Refusal = std::move(*refusal);
    return result;
  }
  options.SetParameter(parameter->Name, std::move(*value));
  return result;
}

}  // namespace skimbolt
