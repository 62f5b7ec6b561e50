#pragma once
// The values a whole-number setting accepts. A value outside its range could
// stall a walk (no walker ever fits a thread budget of 0, billions of tries of
// a page...) or overflow the field it is read into, so it is refused where it
// enters: a stored value when the options are loaded (the default is put back
// and the load reports it), a value typed by the user when it is given.

#include <cstdint>
#include <optional>
#include <string_view>

namespace skimbolt {

struct TOptionRange {
  std::int32_t Min;
  std::int32_t Max;
  bool Contains(std::int64_t value) const noexcept { return value >= Min && value <= Max; }
};

// The range of the whole-number setting `name` (case-insensitive); none for a
// setting that takes any value (or is not a whole number).
std::optional<TOptionRange> OptionRangeOf(std::string_view name);

}  // namespace skimbolt
