// The session statistics and the statistic value holder.
#include <gtest/gtest.h>

#include <chrono>

#include "catalog/MessageCatalog.h"
#include "crawl/SessionStatistics.h"
#include "crawl/SiteList.h"

namespace skimbolt {
namespace {

using namespace std::chrono_literals;

TEST(Stat, ValueAndText) {
  struct Case {
    const char *text;
    std::int32_t value;
  };
  // SetText parses an optional sign and digits into the value; percent texts, empty or non-numeric
  // text and numbers beyond 32 bits give 0 and replace the earlier 7, while Text returns the
  // string as it was given.
  const Case cases[] = {{"12", 12}, {"-3", -3}, {"+4", 4}, {"12.50%", 0}, {"5%", 0}, {"", 0}, {"abc", 0}, {"99999999999", 0}};
  for (const auto &c : cases) {
    TStat stat;
    stat.SetValue(7);
    stat.SetText(c.text);
    EXPECT_EQ(stat.Value(), c.value) << c.text;
    EXPECT_EQ(stat.Text(), c.text);
  }
  TStat stat;
  stat.SetValue(-42);
  EXPECT_EQ(stat.Text(), "-42");
  // SetValue renders the number as text, and DisplayText adds a trailing space to it.
  EXPECT_EQ(stat.DisplayText(), "-42 ");
}

// Builds a site holding only the figures the statistics read and appends it; the list takes
// ownership.
void AddSite(TSiteList &list, TSiteState state, std::int32_t pagesAdded, std::int32_t scanned, std::int32_t rejected,
             std::int32_t itemPagesRejected, std::int32_t itemsRejected) {
  auto item = std::make_unique<TSiteItem>();
  item->State = state;
  item->PagesAdded = pagesAdded;
  item->PagesScanned = scanned;
  item->PagesRejected = rejected;
  item->ItemPagesRejected = itemPagesRejected;
  item->ItemsRejected = itemsRejected;
  list.Add(std::move(item));
}

TEST(SessionStatistics, GroupsCountsAndSelectivity) {
  TSiteList list;
  // state, added, scanned, rejected, item pages rejected, items rejected
  AddSite(list, ssQueued, -1, 0, 0, 0, 0);
  AddSite(list, ssWalking, 10, 4, 1, 0, 2);
  AddSite(list, ssPaused, 5, 5, 0, 0, 0);
  AddSite(list, ssTerminated, 20, 20, 5, 0, 1);
  AddSite(list, ssRedirected, 1, 0, 0, 0, 0);
  AddSite(list, ssNoResponse, 1, 0, 0, 0, 0);
  AddSite(list, ssHeaderInaccessible, 1, 0, 0, 0, 0);
  AddSite(list, ssBlackListed, 1, 0, 0, 0, 0);
  AddSite(list, ssWalkerRules, 1, 1, 3, 0, 0);
  AddSite(list, ssRootMediaRefused, 1, 0, 0, 0, 0);
  AddSite(list, ssCanceled, 3, 1, 0, 0, 0);
  AddSite(list, ssTimedOut, 0, 0, 0, 0, 0);
  AddSite(list, ssForbidden, 0, 0, 0, 0, 0);
  AddSite(list, ssThreadError, 0, 0, 0, 0, 0);  // counts in no group
  AddSite(list, ssUnknown, 0, 0, 0, 0, 0);       // neither

  TSessionStatistics stats;
  TStatisticsInputs inputs;
  inputs.CollectedIms = 9;
  inputs.ProcessThreads = 7;
  inputs.LaunchThrottle = 20;
  stats.RecomputeStatistics(list, inputs);

  // Statistic 10 sums the pages added and skips the queued site's −1: 10 + 5 + 20 + 6 × 1 + 3 =
  // 44. Statistic 11 is 44 − 31 scanned = 13, and statistic 15 is collected plus rejected items, 9
  // + 3 = 12.
  const std::int32_t expected[] = {15, 1, 2, 2, 2, 3, 1, 1, 1, 44, 13, 31, 9, 0, 12, 9, 3};
  for (int n = 1; n <= 17; ++n) EXPECT_EQ(stats[n].Value(), expected[n - 1]) << "statistic " << n;
  // 21: 100 - 100 * 2 / (2 + 1 + 3); 22: 100 - 100 * 31 / (31 + 9); 23: 100 - 100 * 9 / 12.
  EXPECT_EQ(stats[21].Text(), "66.67%");
  EXPECT_EQ(stats[22].Text(), "22.50%");
  EXPECT_EQ(stats[23].Text(), "25.00%");
  // Statistics 24 and 25 echo ProcessThreads and show LaunchThrottle as a percentage.
  EXPECT_EQ(stats[24].Value(), 7);
  EXPECT_EQ(stats[25].Text(), "20%");
  EXPECT_EQ(stats[26].Value(), 0);
}

TEST(SessionStatistics, ZeroDenominatorsShowNoSelectivity) {
  TSiteList list;
  AddSite(list, ssQueued, -1, 0, 0, 0, 0);
  TSessionStatistics stats;
  // One never-walked site with default inputs leaves every selectivity denominator at zero.
  stats.RecomputeStatistics(list, {});
  for (int n : {21, 22, 23}) {
    EXPECT_EQ(stats[n].Text(), kNoSelectivityText) << n;
    EXPECT_EQ(stats[n].Value(), 0) << n;
  }
}

TEST(SessionStatistics, PerHourRatesRoundHalfToEven) {
  struct Case {
    int terminated;
    std::chrono::milliseconds elapsed;
    std::int32_t perHour;
  };
  // Each rate is a count per elapsed hour with halves rounded to even: 1 site in 30 min is 2 per
  // hour, and 13 in 26 h is exactly 0.5, which rounds to 0.
  const Case cases[] = {
      {5, 2h, 2},                // 2.5 -> 2
      {7, 2h, 4},                // 3.5 -> 4
      {1, 30min, 2},
      {3, 1h + 999ms, 3},        // milliseconds do not count
      {1, 24h + 1h, 0},          // 0.04: a day counts
      {10, 26h, 0},              // 0.38
      {13, 26h, 0},              // 0.5 -> 0
      {39, 26h, 2},              // 1.5 -> 2
  };
  for (const auto &c : cases) {
    TSiteList list;
    // Each terminated site adds one page, and CollectedIms is set to the same count, so statistics
    // 18, 19 and 20 get the same rate.
    for (int i = 0; i < c.terminated; ++i) AddSite(list, ssTerminated, 1, 1, 0, 0, 0);
    TSessionStatistics stats;
    TStatisticsInputs inputs;
    inputs.Elapsed = c.elapsed;
    inputs.CollectedIms = static_cast<std::size_t>(c.terminated);
    stats.RecomputeStatistics(list, inputs);
    EXPECT_EQ(stats[18].Value(), c.perHour) << c.terminated << " in " << c.elapsed.count() << " ms";
    EXPECT_EQ(stats[19].Value(), c.perHour);
    EXPECT_EQ(stats[20].Value(), c.perHour);
  }
}

TEST(SessionStatistics, RatesKeepTheirValueDuringTheFirstSecondAndResetClearsEverything) {
  TSiteList list;
  AddSite(list, ssTerminated, 4, 4, 0, 0, 0);
  TSessionStatistics stats;
  TStatisticsInputs inputs;
  inputs.Elapsed = 1h;
  stats.RecomputeStatistics(list, inputs);
  ASSERT_EQ(stats[18].Value(), 1);
  ASSERT_EQ(stats[19].Value(), 4);
  // With less than one second elapsed, the rates keep their earlier values even though a second
  // site was added.
  inputs.Elapsed = 900ms;
  AddSite(list, ssTerminated, 4, 4, 0, 0, 0);
  stats.RecomputeStatistics(list, inputs);
  EXPECT_EQ(stats[18].Value(), 1);
  EXPECT_EQ(stats[19].Value(), 4);
  stats.ResetStatistics();
  // After reset every statistic reads 0 with the text "0"; indices start at 1, and both 0 and 27
  // throw out_of_range.
  for (int n = 1; n <= TSessionStatistics::kCount; ++n) {
    EXPECT_EQ(stats[n].Value(), 0) << n;
    EXPECT_EQ(stats[n].Text(), "0") << n;
  }
  EXPECT_THROW(stats[0], std::out_of_range);
  EXPECT_THROW(stats[27], std::out_of_range);
}

TEST(SessionStatistics, LabelIdsFollowTheViewOrder) {
  // Label ids rise with the statistic number but not in one run: 1 to 9 map to 3104 to 3112, 10
  // jumps to 3117, and a number beyond the range gives 0.
  EXPECT_EQ(StatisticLabelId(1), 3104);
  EXPECT_EQ(StatisticLabelId(9), 3112);
  EXPECT_EQ(StatisticLabelId(10), 3117);
  EXPECT_EQ(StatisticLabelId(15), 3123);
  EXPECT_EQ(StatisticLabelId(21), 3130);
  EXPECT_EQ(StatisticLabelId(26), 3136);
  EXPECT_EQ(StatisticLabelId(27), 0);
}

// The "memory" statistic shows the process's resident memory in whole
// mebibytes, rounded to the nearest, with the unit of the interface language;
// an unreadable figure leaves the last one shown.
TEST(SessionStatistics, MemoryInWholeMebibytes) {
  constexpr std::int64_t kMebibyte = 1024 * 1024;
  struct Case {
    std::int64_t bytes;
    int language;
    std::int32_t value;
    const char *text;
  };
  // Halves round up here: half a mebibyte gives 1, unlike the half-to-even rates, and 2^62 bytes
  // is clamped to the 32-bit maximum.
  const Case cases[] = {
      {0, kEnglish, 0, "0 MB"},
      {kMebibyte / 2 - 1, kEnglish, 0, "0 MB"},
      {kMebibyte / 2, kEnglish, 1, "1 MB"},
      {31 * kMebibyte + 700 * 1024, kEnglish, 32, "32 MB"},
      {31 * kMebibyte + 700 * 1024, kFrench, 32, "32 Mo"},
      {std::int64_t{1} << 62, kEnglish, 2147483647, "2147483647 MB"},
  };
  for (const auto &c : cases) {
    // The unit follows the current interface language, "MB" in English and "Mo" in French.
    SetCurrentLanguage(c.language);
    TSiteList list;
    TSessionStatistics stats;
    TStatisticsInputs inputs;
    inputs.ResidentBytes = c.bytes;
    stats.RecomputeStatistics(list, inputs);
    EXPECT_EQ(stats[TStatistic::Memory].Value(), c.value) << c.bytes;
    EXPECT_EQ(stats[TStatistic::Memory].Text(), c.text) << c.bytes;
    // A negative figure marks a reading that failed, and it must leave the earlier text in place.
    inputs.ResidentBytes = -1;
    stats.RecomputeStatistics(list, inputs);
    EXPECT_EQ(stats[TStatistic::Memory].Text(), c.text) << "unreadable after " << c.bytes;
  }
  // Sets the language back to English so later tests see the default.
  SetCurrentLanguage(kEnglish);
}

}  // namespace
}  // namespace skimbolt
