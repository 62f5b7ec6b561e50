#pragma once
// The table of every setting of the options store: its group (hive key), its
// name and its default, in store order.

#include <span>
#include <string_view>

#include "config/OptionEnvironment.h"
#include "config/OptionParameter.h"

namespace skimbolt {

// The hive key a setting lives in.
enum class TOptionGroup { Product, Walking, Exploring, Scanning, Detecting };

// Defaults that depend on the user, the machine or another setting.
enum class TComputedDefault {
  None,                  // the fixed default of the table
  Language,              // 1 for a French locale, else 0
  ExecutableFolder,      // the program's folder with its trailing '/'
  AffinityMask,          // the default processor mask
  SeveralProcessors,     // true when the system mask is greater than 1
  SingleProcessor,       // true when the system mask is 1
  AdaptativeFactorUsed,  // true when "AgentAdaptativeFactor", as loaded, is greater than 0
};

struct TOptionDefinition {
  TOptionGroup Group;
  std::string_view Name;
  // The default; for a computed default, a value of the right kind whose
  // content is replaced by ComputeDefault.
  TOptionValue Default;
  TComputedDefault Computed = TComputedDefault::None;
};

// Every setting in store order (the product key's values, then the walking,
// exploring, scanning and detecting options).
std::span<const TOptionDefinition> OptionDefinitions();

// Hive key of a group.
std::string_view OptionGroupKey(TOptionGroup group);

// The default of `definition` for `environment`. `adaptativeFactor` is the
// loaded value of "AgentAdaptativeFactor" (read only for AdaptativeFactorUsed).
TOptionValue ComputeDefault(const TOptionDefinition &definition, const TOptionEnvironment &environment,
                            std::int32_t adaptativeFactor);

// Name of the setting from whose loaded value the adaptive-pause switch takes
// its default; it is registered before the switch.
inline constexpr std::string_view kAdaptativeFactorName = "AgentAdaptativeFactor";

}  // namespace skimbolt
