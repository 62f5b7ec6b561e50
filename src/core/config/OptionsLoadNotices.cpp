/*
 * Turns the result of an options load into user-facing lines in the catalog's language, and checks
 * one proposed value against its setting's range. Both functions look ranges up through
 * OptionRangeOf, so a setting with no known range never produces a notice.
 */
#include "config/OptionsLoadNotices.h"

#include "catalog/MessageCatalog.h"
#include "catalog/MessageIds.h"
#include "config/OptionRanges.h"

namespace skimbolt {

std::vector<std::string> OptionsLoadNotices(const TOptionsLoadResult &result) {
  std::vector<std::string> notices;
  for (const TRefusedRule &rule : result.RefusedRules) {
    const TRuleFailure &failure = rule.Failure;
    // The French name is used only when the current language is French; every other language shows
    // the English name.
    const std::string &name = CurrentLanguage() == kFrench ? failure.NameFrench : failure.NameEnglish;
    notices.push_back(FormatCatalog(
        GetCatalogText(msg::RuleRefused),
        {name, rule.ListMember, failure.Pattern, failure.ErrorCode, static_cast<long long>(failure.Position)}));
  }
  for (const auto &[name, value] : result.RefusedValues) {
    const auto range = OptionRangeOf(name);
    // A refused stored value whose setting has no known range is left out of the notices.
    if (!range) continue;
    notices.push_back(FormatCatalog(GetCatalogText(msg::StoredValueRefused), {name, value, range->Min, range->Max}));
  }
  return notices;
}

std::optional<std::string> OptionValueRefusal(std::string_view name, const TOptionValue &value) {
  const auto *number = std::get_if<std::int32_t>(&value);
  const auto range = OptionRangeOf(name);
  // Values that are not 32-bit integers, settings without a range, and numbers the range Contains
  // all pass; only an integer outside a known range gets a refusal text.
  if (number == nullptr || !range || range->Contains(*number)) return std::nullopt;
  return FormatCatalog(GetCatalogText(msg::ValueRefused), {name, *number, range->Min, range->Max});
}

}  // namespace skimbolt
