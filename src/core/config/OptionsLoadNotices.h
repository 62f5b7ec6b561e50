#pragma once
// What the user is told about a load of the options and about a value given
// for a setting, in the catalog's words: the rules refused because they do
// not compile, the stored values outside their range, a value out of range.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/OptionParameter.h"
#include "config/Options.h"

namespace skimbolt {

// One line per refused rule and per refused stored value, in load order.
std::vector<std::string> OptionsLoadNotices(const TOptionsLoadResult &result);

// The refusal of `value` for the setting `name` when it lies outside the
// setting's range; none when the value is accepted.
std::optional<std::string> OptionValueRefusal(std::string_view name, const TOptionValue &value);

}  // namespace skimbolt
