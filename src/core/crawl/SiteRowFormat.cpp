#include "crawl/SiteRowFormat.h"

#include <limits>

namespace skimbolt {

std::string FormatLevel(std::int64_t level) { return std::to_string(level); }

std::string FormatCounter(std::int32_t counter) { return counter == kFigureUnknown ? "?" : std::to_string(counter); }

std::string FormatResponseTime(std::int32_t milliseconds) {
  if (milliseconds < 0 || milliseconds == kNoResponseTime) return "-";
  return std::to_string(milliseconds) + "ms";
}

}  // namespace skimbolt
