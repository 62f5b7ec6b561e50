#include "crawl/SessionStatistics.h"

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "crawl/SiteList.h"

namespace skimbolt {

namespace {

// State code -> statistic of its group (0: none).
int GroupOfState(TSiteState state) {
  switch (state) {
    case 0: return 2;
    case 1: case 6: return 3;
    case 2: case 11: return 4;
    case 3: case 12: return 5;
    case 7: return 7;
    case 8: return 8;
    case 9: return 9;
    case 4: case 5: case 10: return 6;
    default: return 0;
  }
}

std::int32_t ClampToInt32(std::int64_t value) {
  if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

// count / hours rounded half to even.
std::int32_t PerHour(std::int32_t count, double hours) {
  const int previous = std::fegetround();
  std::fesetround(FE_TONEAREST);
  const double rate = std::nearbyint(static_cast<double>(count) / hours);
  std::fesetround(previous);
  if (rate >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
  if (rate <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(rate);
}

}  // namespace

int StatisticLabelId(int number) {
  static constexpr int kIds[TSessionStatistics::kCount] = {3104, 3105, 3106, 3107, 3108, 3109, 3110, 3111, 3112,
                                                           3117, 3118, 3119, 3120, 3121, 3123, 3124, 3125, 3126,
                                                           3127, 3128, 3130, 3131, 3132, 3134, 3135, 3136};
  if (number < 1 || number > TSessionStatistics::kCount) return 0;
  return kIds[number - 1];
}

std::string SelectivityText(std::int64_t part, std::int64_t whole) {
  if (whole == 0) return std::string(kNoSelectivityText);
  const double percent = 100.0 - 100.0 * static_cast<double>(part) / static_cast<double>(whole);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f%%", percent);
  return buffer;
}

void TSessionStatistics::ResetStatistics() {
  for (auto &stat : stats_) stat.SetValue(0);
}

void TSessionStatistics::RecomputeStatistics(const TSiteList &sites, const TStatisticsInputs &inputs) {
  std::array<std::int64_t, kCount + 1> sum{};
  sum[1] = static_cast<std::int64_t>(sites.Count());
  for (std::size_t i = 0; i < sites.Count(); ++i) {
    const TSiteItem &item = sites.Item(i);
    if (const int group = GroupOfState(item.State)) ++sum[static_cast<std::size_t>(group)];
    if (item.PagesAdded > 0) sum[10] += item.PagesAdded;
    sum[12] += item.PagesScanned;
    sum[13] += item.PagesRejected;
    sum[14] += item.ItemPagesRejected;
    sum[17] += item.ItemsRejected;
  }
  sum[11] = sum[10] - sum[12];
  sum[16] = static_cast<std::int64_t>(inputs.CollectedIms);
  sum[15] = sum[16] + sum[17];
  for (int n = 1; n <= 17; ++n) (*this)[n].SetValue(ClampToInt32(sum[static_cast<std::size_t>(n)]));

  // Whole seconds of the elapsed time, days included: a walk of more than a
  // day keeps meaningful rates.
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(inputs.Elapsed).count();
  const double hours = static_cast<double>(seconds) / 3600.0;
  if (hours > 0) {
    (*this)[18].SetValue(PerHour((*this)[4].Value(), hours));
    (*this)[19].SetValue(PerHour((*this)[12].Value(), hours));
    (*this)[20].SetValue(PerHour((*this)[16].Value(), hours));
  }

  (*this)[21].SetText(SelectivityText(sum[4], sum[4] + sum[9] + sum[6]));
  (*this)[22].SetText(SelectivityText(sum[12], sum[12] + sum[13]));
  (*this)[23].SetText(SelectivityText(sum[16], sum[15]));

  (*this)[24].SetValue(inputs.ProcessThreads);
  (*this)[25].SetText(std::to_string(inputs.LaunchThrottle) + "%");
}

}  // namespace skimbolt
