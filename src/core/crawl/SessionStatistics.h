#pragma once
// The 26 statistics of the session, computed from the site list and the
// collected identifiers. Main thread only.
//
//  1 sites   2 queued   3 walking   4 terminated   5 inaccessible   6 refused
//  7 canceled   8 aborted   9 forbidden
// 10 pages   11 queued   12 scanned   13 rejected (links)   14 rejected (IMs)
// 15 IMs total   16 collected   17 rejected
// 18 sites per hour   19 pages per hour   20 IMs per hour
// 21 site selectivity   22 page selectivity   23 IM selectivity
// 24 threads   25 launch throttle   26 memory (never computed)

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "crawl/Stat.h"

namespace skimbolt {

class TSiteList;

// A process figure (threads, resident memory) that could not be read.
inline constexpr int kNotRead = -1;

// What the statistics read besides the site list.
struct TStatisticsInputs {
  std::size_t CollectedIms = 0;            // rows of the IM results
  std::chrono::milliseconds Elapsed{0};    // since the walk started
  int ProcessThreads = kNotRead;
  int LaunchThrottle = 0;                  // percent
  // The process's resident memory; kNotRead when it could not be read (the
  // statistic then keeps its value).
  std::int64_t ResidentBytes = kNotRead;
};

// The statistics by number, in display order.
enum class TStatistic : int {
  Sites = 1,
  QueuedSites = 2,
  WalkingSites = 3,
  TerminatedSites = 4,
  InaccessibleSites = 5,
  RefusedSites = 6,
  CanceledSites = 7,
  AbortedSites = 8,
  ForbiddenSites = 9,
  Pages = 10,
  QueuedPages = 11,
  ScannedPages = 12,
  RejectedLinks = 13,
  RejectedImPages = 14,
  ImsTotal = 15,
  ImsCollected = 16,
  ImsRejected = 17,
  SitesPerHour = 18,
  PagesPerHour = 19,
  ImsPerHour = 20,
  SiteSelectivity = 21,
  PageSelectivity = 22,
  ImSelectivity = 23,
  Threads = 24,
  LaunchThrottle = 25,
  Memory = 26,
};

// Text of a selectivity whose denominator is zero: nothing was measured.
inline constexpr std::string_view kNoSelectivityText = "-";

class TSessionStatistics {
 public:
  static constexpr int kCount = 26;

  // Statistic 1..26 (std::out_of_range otherwise).
  TStat &operator[](int number) { return stats_.at(static_cast<std::size_t>(number - 1)); }
  const TStat &operator[](int number) const { return stats_.at(static_cast<std::size_t>(number - 1)); }
  TStat &operator[](TStatistic statistic) { return (*this)[static_cast<int>(statistic)]; }
  const TStat &operator[](TStatistic statistic) const { return (*this)[static_cast<int>(statistic)]; }

  // Every statistic to 0.
  void ResetStatistics();
  void RecomputeStatistics(const TSiteList &sites, const TStatisticsInputs &inputs);

 private:
  std::array<TStat, kCount> stats_{};
};

// Label catalog id of statistic 1..26.
int StatisticLabelId(int number);

// "12.35%": 100 - 100 * part / whole with two decimals, or kNoSelectivityText
// when `whole` is 0.
std::string SelectivityText(std::int64_t part, std::int64_t whole);

}  // namespace skimbolt
