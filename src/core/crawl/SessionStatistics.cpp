/*
 * Rebuilds the statistics from scratch on each call. It sums the site list's per-site counters and
 * state groups in 64 bits, derives queued pages and identifier totals, then clamps the counts into
 * 32-bit values. It then turns the elapsed time into hourly rates and the sums into selectivity
 * texts, and finally copies in the process figures. Labels come from a table indexed by statistic
 * number.
 */
#include "crawl/SessionStatistics.h"

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include "catalog/MessageCatalog.h"
#include "catalog/MessageIds.h"
#include "crawl/SiteList.h"

namespace skimbolt {

namespace {

// The statistic that counts the sites of a state, if any.
std::optional<TStatistic> GroupOfState(TSiteState state) {
  // Paused sites count as walking and redirected ones as terminated. ThreadError, Recycling and
  // Unknown fall in no group, so statistics 2 to 9 can add up to less than statistic 1.
  switch (state) {
    case TSiteState::Queued: return TStatistic::QueuedSites;
    case TSiteState::Walking:
    case TSiteState::Paused: return TStatistic::WalkingSites;
    case TSiteState::Terminated:
    case TSiteState::Redirected: return TStatistic::TerminatedSites;
    case TSiteState::NoResponse:
    case TSiteState::HeaderInaccessible: return TStatistic::InaccessibleSites;
    case TSiteState::Canceled: return TStatistic::CanceledSites;
    case TSiteState::TimedOut: return TStatistic::AbortedSites;
    case TSiteState::Forbidden: return TStatistic::ForbiddenSites;
    case TSiteState::BlackListed:
    case TSiteState::WalkerRules:
    case TSiteState::RootMediaRefused: return TStatistic::RefusedSites;
    case TSiteState::ThreadError:
    case TSiteState::Recycling:
    case TSiteState::Unknown: break;
  }
  return std::nullopt;
}

std::int32_t ClampToInt32(std::int64_t value) {
  if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

// count / hours rounded half to even.
std::int32_t PerHour(std::int32_t count, double hours) {
  // Nearest rounding makes nearbyint send halves to even, so 5 items in 2 hours shows 2. The
  // caller's mode is restored afterwards.
  const int previous = std::fegetround();
  std::fesetround(FE_TONEAREST);
  const double rate = std::nearbyint(static_cast<double>(count) / hours);
  std::fesetround(previous);
  // Saturates before the cast, since an out-of-range double converted to int is undefined.
  if (rate >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
  if (rate <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(rate);
}

}  // namespace

int StatisticLabelId(int number) {
  // By statistic number, one line per group of the statistics view.
  static constexpr int kIds[TSessionStatistics::kCount] = {
      msg::StatSitesTotal, msg::StatSitesQueued, msg::StatSitesWalking, msg::StatSitesTerminated,
      msg::StatSitesInaccessible, msg::StatSitesRefused, msg::StatSitesCanceled, msg::StatSitesAborted,
      msg::StatSitesForbidden,
      msg::StatPagesTotal, msg::StatPagesQueued, msg::StatPagesScanned, msg::StatPagesRejectedLinksSearch,
      msg::StatPagesRejectedImsSearching,
      msg::StatImsTotal, msg::StatImsCollected, msg::StatImsRejected,
      msg::StatActivitySitesPerHour, msg::StatActivityPagesPerHour, msg::StatActivityImsPerHour,
      msg::StatSelectivitySites, msg::StatSelectivityPages, msg::StatSelectivityIms,
      msg::StatSystemThreads, msg::StatSystemLimiter, msg::StatSystemMemory};
  // Numbers outside 1 to 26 give 0.
  if (number < 1 || number > TSessionStatistics::kCount) return 0;
  return kIds[number - 1];
}

std::string SelectivityText(std::int64_t part, std::int64_t whole) {
  // A zero whole would divide by zero.
  if (whole == 0) return std::string(kNoSelectivityText);
  // The shown share is the rejected one: part 3 of whole 4 gives "25.00%".
  const double percent = 100.0 - 100.0 * static_cast<double>(part) / static_cast<double>(whole);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f%%", percent);
  return buffer;
}

void TSessionStatistics::ResetStatistics() {
  for (auto &stat : stats_) stat.SetValue(0);
}

void TSessionStatistics::RecomputeStatistics(const TSiteList &sites, const TStatisticsInputs &inputs) {
  // One slot more than the count, so a statistic's number indexes it directly; slot 0 stays
  // unused.
  std::array<std::int64_t, kCount + 1> sums{};
  const auto sum = [&sums](TStatistic statistic) -> std::int64_t & {
    return sums[static_cast<std::size_t>(statistic)];
  };
  using S = TStatistic;
  sum(S::Sites) = static_cast<std::int64_t>(sites.Count());
  for (std::size_t i = 0; i < sites.Count(); ++i) {
    const TSiteItem &item = sites.Item(i);
    if (const auto group = GroupOfState(item.State)) ++sum(*group);
    // Only positive PagesAdded values are added; the other counters are summed as they stand.
    if (item.PagesAdded > 0) sum(S::Pages) += item.PagesAdded;
    sum(S::ScannedPages) += item.PagesScanned;
    sum(S::RejectedLinks) += item.PagesRejected;
    sum(S::RejectedImPages) += item.ItemPagesRejected;
    sum(S::ImsRejected) += item.ItemsRejected;
  }
  // Queued pages are those added but not yet scanned.
  sum(S::QueuedPages) = sum(S::Pages) - sum(S::ScannedPages);
  sum(S::ImsCollected) = static_cast<std::int64_t>(inputs.CollectedIms);
  sum(S::ImsTotal) = sum(S::ImsCollected) + sum(S::ImsRejected);
  // Only statistics 1 to 17 come from the sums; the ones after are set below.
  for (int n = static_cast<int>(S::Sites); n <= static_cast<int>(S::ImsRejected); ++n)
    (*this)[n].SetValue(ClampToInt32(sums[static_cast<std::size_t>(n)]));

  // Whole seconds of the elapsed time, days included: a walk of more than a
  // day keeps meaningful rates.
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(inputs.Elapsed).count();
  // Ninety seconds gives 0.025 hours.
  const double hours = static_cast<double>(seconds) / 3600.0;
  // Under one whole second the rates keep their previous values.
  if (hours > 0) {
    (*this)[S::SitesPerHour].SetValue(PerHour((*this)[S::TerminatedSites].Value(), hours));
    (*this)[S::PagesPerHour].SetValue(PerHour((*this)[S::ScannedPages].Value(), hours));
    (*this)[S::ImsPerHour].SetValue(PerHour((*this)[S::ImsCollected].Value(), hours));
  }

  (*this)[S::SiteSelectivity].SetText(SelectivityText(
      sum(S::TerminatedSites), sum(S::TerminatedSites) + sum(S::ForbiddenSites) + sum(S::RefusedSites)));
  (*this)[S::PageSelectivity].SetText(SelectivityText(sum(S::ScannedPages), sum(S::ScannedPages) + sum(S::RejectedLinks)));
  (*this)[S::ImSelectivity].SetText(SelectivityText(sum(S::ImsCollected), sum(S::ImsTotal)));

  (*this)[S::Threads].SetValue(inputs.ProcessThreads);
  (*this)[S::LaunchThrottle].SetText(std::to_string(inputs.LaunchThrottle) + "%");
  // An unread figure leaves the memory statistic as it was.
  if (inputs.ResidentBytes >= 0) {
    // Whole mebibytes, rounded to the nearest.
    constexpr std::int64_t kMebibyte = 1024 * 1024;
    // Adding half a mebibyte first rounds to the nearest: 1.5 MiB shows 2.
    const std::int64_t mebibytes = (inputs.ResidentBytes + kMebibyte / 2) / kMebibyte;
    const std::int32_t shown = ClampToInt32(mebibytes);
    (*this)[S::Memory].SetMeasure(shown, FormatCatalog(GetCatalogText(msg::MemoryMebibytes), {shown}));
  }
}

}  // namespace skimbolt
