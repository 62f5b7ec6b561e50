#pragma once
// One statistic of the session: a number, the text shown for it and its unit.

#include <cstdint>
#include <string>
#include <string_view>

namespace skimbolt {

class TStat {
 public:
  TStat() = default;
  TStat(std::int32_t value, std::uint8_t unitKind);

  std::int32_t Value() const noexcept { return value_; }
  const std::string &Text() const noexcept { return text_; }
  std::uint8_t UnitKind() const noexcept { return unitKind_; }

  // Value and text = its decimal form.
  void SetValue(std::int32_t value);
  // Text as given; value = the text read as a decimal integer, 0 when the
  // whole text does not read as one.
  void SetText(std::string_view text);
  // Text, a blank and the unit label (every unit kind has an empty label).
  std::string DisplayText() const;

 private:
  std::int32_t value_ = 0;
  std::string text_ = "0";
  std::uint8_t unitKind_ = 0;
};

// Label of a unit kind; empty for every kind.
std::string_view UnitLabel(std::uint8_t unitKind);

}  // namespace skimbolt
