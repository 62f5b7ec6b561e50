#pragma once
// Number texts of the site rows (also used by other views).

#include <cstdint>
#include <string>

#include "crawl/WalkCounters.h"

namespace skimbolt {

// Plain decimal.
std::string FormatLevel(std::int64_t level);
// Decimal, or "?" for -1 (never counted).
std::string FormatCounter(std::int32_t counter);
// Decimal followed by "ms", or "-" for a negative value or kNoResponseTime (not
// measured).
std::string FormatResponseTime(std::int32_t milliseconds);

}  // namespace skimbolt
