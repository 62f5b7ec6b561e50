/*
 * Checks how the pause between requests is computed. PauseWanted says whether any option asks for
 * a pause. ComputePause adds up to three parts: a speed part, an adaptive part taken from measured
 * response times, and a human part drawn from the random source it is given. It then lowers the
 * sum by random steps until the sum is no longer above MaxPause. ScriptedRandom supplies fixed
 * draws and records the ranges asked of it, while a seeded TProgramRandom checks the spread of
 * real draws. GrowTimeOut and RoundHalfEven are checked here as well, and both round halves to
 * even.
 */
#include "crawl/PausePolicy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "ScriptedRandom.h"

namespace skimbolt {
namespace {

using testing::ScriptedRandom;

// Baseline with every pause source off; SpeedFactor 0 matters too, since a nonzero factor on its
// own makes a pause wanted, as the next test shows.
TPauseInputs NoPauseOptions() {
  TPauseInputs in;
  in.AdaptativeUse = false;
  in.HumanBehaviour = false;
  in.SpeedFactor = 0;
  return in;
}

TEST(PausePolicy, NothingWantedWithoutAnyPauseOption) {
  EXPECT_FALSE(PauseWanted(NoPauseOptions()));
  TPauseInputs speed = NoPauseOptions();
  speed.SpeedFactor = 1;
  EXPECT_TRUE(PauseWanted(speed));
  TPauseInputs human = NoPauseOptions();
  human.HumanBehaviour = true;
  EXPECT_TRUE(PauseWanted(human));
  TPauseInputs adaptive = NoPauseOptions();
  adaptive.AdaptativeUse = true;
  EXPECT_TRUE(PauseWanted(adaptive));
}

struct PauseCase {
  const char *name;
  TPauseInputs in;
  std::vector<std::int32_t> draws;
  std::int64_t expected;
};

// Starts from the all-off baseline and applies one captureless lambda, so each case sets only the
// fields it turns on.
TPauseInputs With(void (*edit)(TPauseInputs &)) {
  TPauseInputs in = NoPauseOptions();
  edit(in);
  return in;
}

// The speed part is SpeedFactor × 100 ms, so factor 2 on its own gives 200, and all options off
// gives 0.
TEST(PausePolicy, ComputesEachPartAsTheOptionsSay) {
  const PauseCase cases[] = {
      {"speed factor alone", With([](TPauseInputs &in) { in.SpeedFactor = 2; }), {}, 200},
      {"nothing at all", NoPauseOptions(), {}, 0},
      {"adaptive ignored with a single measured time",
       With([](TPauseInputs &in) {
         in.AdaptativeUse = true;
         in.AdaptativeFactor = 20;
         in.DefaultMaxPage = 100;
         in.MinResponseTime = 300;
         in.AvgResponseTime = 300;
         // One sample is not enough: with ResponseSamples 1 the adaptive part is left out and the
         // result is 0.
         in.ResponseSamples = 1;
       }),
       {},
       0},
      {"adaptive: (100 div 20) x min + avg",
       With([](TPauseInputs &in) {
         in.AdaptativeUse = true;
         in.AdaptativeFactor = 20;
         in.DefaultMaxPage = 100;
         in.MinResponseTime = 120;
         in.AvgResponseTime = 250;
         in.ResponseSamples = 2;
         // Traced: 100 div 20 = 5, 5 × 120 + 250 = 850, plus 1 × 100 for the speed factor gives
         // 950.
         in.SpeedFactor = 1;
       }),
       {},
       5 * 120 + 250 + 100},
      {"adaptive: page limit below the factor leaves the mean only",
       With([](TPauseInputs &in) {
         in.AdaptativeUse = true;
         in.AdaptativeFactor = 40;
         in.DefaultMaxPage = 20;
         in.MinResponseTime = 120;
         in.AvgResponseTime = 250;
         // 20 div 40 is 0 in integer division, so only the mean of 250 remains.
         in.ResponseSamples = 5;
       }),
       {},
       250},
      {"adaptive with a zero factor does not divide by zero",
       With([](TPauseInputs &in) {
         in.AdaptativeUse = true;
         in.AdaptativeFactor = 0;
         in.MinResponseTime = 120;
         in.AvgResponseTime = 250;
         in.ResponseSamples = 5;
         // With factor 0 the whole adaptive part is dropped, mean included, leaving only the speed
         // part of 3 × 100 = 300.
         in.SpeedFactor = 3;
       }),
       {},
       300},
      {"human part: draw + 500",
       With([](TPauseInputs &in) {
         in.HumanBehaviour = true;
         in.HumanMaxWait = 6000;
         // The draw is added to a fixed 500 ms, so 1234 + 500 + 200 for the speed part gives 1934.
         in.SpeedFactor = 2;
       }),
       {1234},
       1234 + 500 + 200},
      {"lowered by random steps while above the maximum",
       With([](TPauseInputs &in) {
         in.SpeedFactor = 120;  // 12000 ms
         // Each step subtracts a draw while the pause is above MaxPause: 12000 → 11501 → 11002 →
         // 10503 → 10004 → 9505, five steps of 499.
         in.MaxPause = 10000;
       }),
       {499},
       12000 - 5 * 499},
      {"a step of 0 changes nothing and the next one counts",
       With([](TPauseInputs &in) {
         in.SpeedFactor = 101;  // 10100 ms
         // The comparison is strict: 10100 − 0 is still above the maximum, and 10100 − 100 = 10000
         // equals it, so lowering stops there.
         in.MaxPause = 10000;
       }),
       {0, 100},
       10000},
  };
  for (const PauseCase &c : cases) {
    ScriptedRandom random(c.draws);
    // A fresh ScriptedRandom per case keeps the draws of one case from reaching the next.
    EXPECT_EQ(ComputePause(c.in, random), c.expected) << c.name;
  }
}

TEST(PausePolicy, HumanBehaviourDrawsBelowTheMaximumWait) {
  TPauseInputs in = NoPauseOptions();
  in.HumanBehaviour = true;
  in.HumanMaxWait = 6000;
  in.MaxPause = 10000;
  in.SpeedFactor = 2;
  ScriptedRandom lowest({0});
  // Draw 0 gives the floor, 0 + 500 + 2 × 100 = 700, and draw 5999 gives the ceiling 6699, so
  // draws lie in [0, HumanMaxWait).
  EXPECT_EQ(ComputePause(in, lowest), 700);
  ASSERT_EQ(lowest.ranges.size(), 1u);
  // The human draw asks for a range of HumanMaxWait, which the script records.
  EXPECT_EQ(lowest.ranges[0], 6000);
  ScriptedRandom highest({5999});
  EXPECT_EQ(ComputePause(in, highest), 6699);

  // A fixed seed keeps the run repeatable while 5000 real draws test both bounds.
  TProgramRandom random(42);
  std::int64_t low = std::numeric_limits<std::int64_t>::max(), high = 0;
  for (int i = 0; i < 5000; ++i) {
    const std::int64_t pause = ComputePause(in, random);
    low = std::min(low, pause);
    high = std::max(high, pause);
  }
  EXPECT_GE(low, 700);
  EXPECT_LE(high, 6699);
  EXPECT_LT(low, 1000);   // the draws reach both ends of the range
  EXPECT_GT(high, 6400);
}

TEST(PausePolicy, NeverEndsAboveTheMaximumPause) {
  TPauseInputs in = NoPauseOptions();
  in.HumanBehaviour = true;
  in.HumanMaxWait = 20000;
  in.SpeedFactor = 30;
  in.AdaptativeUse = true;
  in.AdaptativeFactor = 20;
  in.DefaultMaxPage = 200;
  in.MinResponseTime = 900;
  in.AvgResponseTime = 1500;
  in.ResponseSamples = 10;
  TProgramRandom random(7);
  // With every part on, the raw sum is far above each maximum, 0 and 1 included; the lower bound
  // of maxPause − 500 holds only if each lowering step takes less than 500.
  for (const std::int32_t maxPause : {0, 1, 500, 4000, 10000}) {
    in.MaxPause = maxPause;
    for (int i = 0; i < 200; ++i) {
      const std::int64_t pause = ComputePause(in, random);
      EXPECT_LE(pause, maxPause);
      EXPECT_GT(pause, maxPause - 500);
    }
  }
}

TEST(PausePolicy, HugeResponseTimesDoNotWrapAround) {
  TPauseInputs in = NoPauseOptions();
  in.AdaptativeUse = true;
  in.AdaptativeFactor = 20;
  in.DefaultMaxPage = 2000000;
  in.MinResponseTime = 2000000000;
  in.AvgResponseTime = 2000000000;
  in.ResponseSamples = 3;
  in.MaxPause = std::numeric_limits<std::int32_t>::max();
  ScriptedRandom random({});
  // 2000000 div 20 = 100000, and 100000 × 2000000000 is far beyond 32 bits; the result must be
  // exactly the 32-bit maximum, not a wrapped value.
  EXPECT_EQ(ComputePause(in, random), std::numeric_limits<std::int32_t>::max());
}

TEST(TimeOutGrowth, GrowsByHalfUpToTheCap) {
  // Defaults: base 5000 ms, factor 3.
  std::int32_t value = 5000;
  std::vector<std::int32_t> seen;
  for (int i = 0; i < 5; ++i) {
    // Each call adds half of the current value and stops at base × factor = 15000, so 11250 × 1.5
    // = 16875 is cut to 15000.
    value = GrowTimeOut(value, 5000, 3);
    seen.push_back(value);
  }
  EXPECT_EQ(seen, (std::vector<std::int32_t>{7500, 11250, 15000, 15000, 15000}));
}

TEST(TimeOutGrowth, RoundsHalvesToEvenAndNeverShrinks) {
  struct Case {
    std::int32_t current, base, factor, expected;
  } cases[] = {
      {1, 1, 10, 2},        // 1.5 -> 2
      {3, 3, 10, 4},        // 4.5 -> 4
      {5, 5, 10, 8},        // 7.5 -> 8
      {7, 7, 10, 10},       // 10.5 -> 10
      {11250, 5000, 3, 15000},
      {7500, 5000, 2, 10000},
      {5000, 5000, 1, 5000},  // cap equal to the base: no growth
      {5000, 5000, 0, 5000},  // a zero factor must not turn the time-out off
      {9000, 5000, 1, 9000},  // cap under the current value: unchanged
      {2000000000, 2000000000, 3, std::numeric_limits<std::int32_t>::max()},
  };
  // A zero factor, or a cap below the current value, returns the current value unchanged, and
  // 2000000000 × 1.5 saturates at the 32-bit maximum.
  for (const Case &c : cases)
    EXPECT_EQ(GrowTimeOut(c.current, c.base, c.factor), c.expected)
        << c.current << " base " << c.base << " factor " << c.factor;
}

TEST(RoundHalfEven, Table) {
  struct Case {
    std::int64_t num, den, expected;
  } cases[] = {{5, 2, 2}, {7, 2, 4}, {9, 2, 4}, {11, 4, 3}, {10, 4, 2}, {14, 4, 4},
               {-5, 2, -2}, {-7, 2, -4}, {-3, 4, -1}, {0, 3, 0}, {8, 3, 3}, {7, 3, 2}};
  // Negative halves also go to the even neighbour (−2.5 → −2), while values that are not halves
  // round to the nearest (11/4 = 2.75 → 3, −3/4 → −1).
  for (const Case &c : cases) EXPECT_EQ(RoundHalfEven(c.num, c.den), c.expected) << c.num << "/" << c.den;
}

}  // namespace
}  // namespace skimbolt
