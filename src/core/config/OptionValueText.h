#pragma once
// Option values as text: booleans "true"/"false", integers in decimal,
// strings as they are; and the reverse, by the kind of the parameter.

#include <optional>
#include <string>
#include <string_view>

#include "config/OptionParameter.h"

namespace skimbolt {

std::string OptionValueText(const TOptionValue &value);

// The value of kind `kind` written in `text`, or nothing when the text is not
// such a value. Booleans: "true", "false", "1", "0" in any letter case.
// Integers: decimal digits with an optional sign, within 32 bits, nothing else
// (no blanks, no base prefix). Strings: the text itself.
std::optional<TOptionValue> ParseOptionValue(TOptionKind kind, std::string_view text);

// The options whose value is a secret (the proxy password): never printed
// or logged; listings show kMaskedOptionValue instead of a value that is set.
bool IsSecretOption(std::string_view key);
inline constexpr std::string_view kMaskedOptionValue = "********";
// The value as a listing shows it: masked for a secret option that is set.
std::string ShownOptionValue(std::string_view key, const TOptionValue &value);

}  // namespace skimbolt
