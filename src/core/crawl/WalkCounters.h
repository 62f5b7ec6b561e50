#pragma once
// The figures a walk gathers for one site: what its row shows and what the
// statistics add up. A site item carries the last figures its walker
// reported; a walker's report carries them across to the main thread. Plain
// values, copied; no threading of their own.

#include <cstdint>
#include <limits>

namespace skimbolt {

// The shortest response time of a site that has had no answer yet: larger
// than any time a walk measures (those are kept below it), so the first
// measured time always replaces it, and shown as "-".
inline constexpr std::int32_t kNoResponseTime = std::numeric_limits<std::int32_t>::max();

// A site figure that is not known: the counters and response times of a site added
// or queued again before its walker reports (shown "?").
inline constexpr std::int32_t kFigureUnknown = -1;

struct TWalkCounters {
  std::int32_t MinResponseTime = 0;    // ms
  std::int32_t MaxResponseTime = 0;    // ms
  std::int32_t AvgResponseTime = 0;    // ms
  std::int32_t LinksFound = 0;         // sites offered to the session
  std::int32_t PagesAdded = 0;         // pages put in the frontier
  std::int32_t PagesScanned = 0;
  std::int32_t ItemsFound = 0;         // identifiers recorded
  std::int32_t PagesRejected = 0;      // links refused
  std::int32_t ItemPagesRejected = 0;  // pages whose identifiers were not collected
  std::int32_t ItemsRejected = 0;      // identifiers refused
  bool operator==(const TWalkCounters &) const = default;
};

}  // namespace skimbolt
