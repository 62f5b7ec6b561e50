#pragma once
// One setting of the options store: where it lives in the settings hive, its
// default and its current value.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <variant>

namespace skimbolt {

class TSettingsHive;

// The kind of a parameter is the kind of its default.
using TOptionValue = std::variant<std::int32_t, bool, std::string>;

enum class TOptionKind { Integer = 0, Boolean = 1, String = 2 };  // TOptionValue's alternatives
inline TOptionKind KindOf(const TOptionValue &value) { return static_cast<TOptionKind>(value.index()); }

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

  TOptionKind Kind() const { return KindOf(Default); }

  // Reads Value from the hive. When the key or the value is missing, or the
  // stored value is of another kind than the parameter (a string where an
  // integer is expected, ...), the current value is written instead
  // (SaveValue). Booleans are stored as integers; any non-zero is true.
  void LoadValue(TSettingsHive &hive);
  // Writes Value, creating the key when missing. False (nothing written) when
  // the key cannot be created.
  bool SaveValue(TSettingsHive &hive) const;

  std::string Key;   // hive key path
  std::string Name;  // value name; unique in the store, case-insensitive
  TOptionValue Value;
  TOptionValue Default;
};

}  // namespace skimbolt
