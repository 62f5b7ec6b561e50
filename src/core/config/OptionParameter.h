#pragma once
// One setting of the options store: where it lives in the settings hive, its
// default and its current value.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <variant>

namespace skimbolt {

// The kind of a parameter is the kind of its default.
using TOptionValue = std::variant<std::int32_t, bool, std::string>;

// Raised for a setting name that no parameter has: a programming error.
// The message is the name followed by " is not a parameter value.".
class EUnkonwnOptionParameter : public std::runtime_error {
 public:
  explicit EUnkonwnOptionParameter(const std::string &name)
      : std::runtime_error(name + " is not a parameter value.") {}
};

class TOptionParameter {
 public:
  TOptionParameter(std::string key, std::string name, TOptionValue defaultValue)
      : Key(std::move(key)), Name(std::move(name)), Value(defaultValue), Default(std::move(defaultValue)) {}

  std::string Key;   // hive key path
  std::string Name;  // value name; unique in the store, case-insensitive
  TOptionValue Value;
  TOptionValue Default;
};

}  // namespace skimbolt
