#pragma once
// One statistic of the session: a number and the text shown for it.

#include <cstdint>
#include <string>
#include <string_view>

namespace skimbolt {

class TStat {
 public:
  TStat() = default;

  std::int32_t Value() const noexcept { return value_; }
  const std::string &Text() const noexcept { return text_; }

  // Value and text = its decimal form.
  void SetValue(std::int32_t value);
  // Text as given; value = the text read as a decimal integer, 0 when the
  // whole text does not read as one.
  void SetText(std::string_view text);
  // Value and the text shown for it, given apart (a measure with its unit).
  void SetMeasure(std::int32_t value, std::string_view text);
  // Text as the statistics view shows it: the text followed by a blank.
  std::string DisplayText() const;

 private:
  std::int32_t value_ = 0;
  std::string text_ = "0";
};

}  // namespace skimbolt
