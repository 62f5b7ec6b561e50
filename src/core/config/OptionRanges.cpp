/*
 * Maps whole-number setting names to their inclusive ranges through a fixed table. The table is
 * searched front to back with a case-insensitive ASCII comparison. A name absent from the table
 * has no range, so any value is accepted for it.
 */
#include "config/OptionRanges.h"

#include "platform/AsciiText.h"

namespace skimbolt {
namespace {

struct TRangeEntry {
  std::string_view Name;
  TOptionRange Range;
};

// One hour in milliseconds, the ceiling for the timing settings below.
constexpr std::int32_t kHour = 3600000;  // ms

constexpr TRangeEntry kRanges[] = {
    {"Language", {0, 1}},
    {"LoggingVerbose", {0, 2}},
    {"ThreadsMax", {1, 1000}},
    {"AlertOnThreadsMax", {1, 1000}},
    {"JournalKeepDays", {0, 3650}},   // ten years
    {"JournalKeepCount", {0, 10000}},
    {"ProxyPort", {1, 65535}},
    {"AgentReadTimeOut", {0, kHour}},
    {"AgentMaxPause", {0, kHour}},
    {"AgentRetry", {0, 100}},
    {"AgentSpeedFactor", {0, 36000}},
    {"AgentHumanMaxWait", {0, kHour}},
    {"AgentAdaptativeFactor", {0, 60}},
    {"SiteSlowAdaptMaxFactor", {1, 100}},
    {"AgentMaxRedirects", {0, 255}},
    {"AgentMaxRequestTime", {1, 86400}},
    {"AgentMaxCookies", {0, 100000}},
    {"AgentMaxHeaderSize", {1, 16384}},
    {"WalkerDefaultMaxSite", {0, 1000000}},
    {"WalkerDefaultDepthSite", {0, 255}},
    {"WalkerAllowedMaxSite", {0, 1000000}},
    {"WalkerAllowedDepthSite", {0, 255}},
    {"WalkerDefaultMaxPage", {1, 1000000}},
    {"WalkerDefaultDepthPage", {0, 100000}},
    {"WalkerAllowedMaxPage", {1, 1000000}},
    {"WalkerAllowedDepthPage", {0, 100000}},
    {"ScannerMaxSize", {1, 32768}},  // KiB: below the process's body ceiling
    {"AntiPoisonerLimit", {0, 1000000}},
};

}  // namespace

// The first entry whose name matches wins: "threadsmax" finds {1, 1000}, so Contains(0) is false
// and Contains(1000) is true.
std::optional<TOptionRange> OptionRangeOf(std::string_view name) {
  for (const TRangeEntry &entry : kRanges)
    if (EqualsNoCaseAscii(entry.Name, name)) return entry.Range;
  return std::nullopt;
}

}  // namespace skimbolt
