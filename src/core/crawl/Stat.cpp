/*
 * Keeps a statistic's number and its shown text in step: SetValue derives the text from the
 * number, SetText derives the number from the text, and SetMeasure takes both as given.
 */
#include "crawl/Stat.h"

#include <charconv>

namespace skimbolt {

void TStat::SetValue(std::int32_t value) {
  value_ = value;
  text_ = std::to_string(value);
}

void TStat::SetMeasure(std::int32_t value, std::string_view text) {
  value_ = value;
  text_ = std::string(text);
}

void TStat::SetText(std::string_view text) {
  text_ = std::string(text);
  std::int32_t parsed = 0;
  const char *begin = text.data();
  const char *end = begin + text.size();
  if (begin != end && *begin == '+') ++begin;  // "+5" reads as 5
  const auto result = std::from_chars(begin, end, parsed);
  // Trailing text or overflow gives 0. For example, "12a" stops before "a", so ptr is not end.
  value_ = (result.ec == std::errc() && result.ptr == end) ? parsed : 0;
}

std::string TStat::DisplayText() const { return text_ + " "; }

}  // namespace skimbolt
