/*
 * Integer arithmetic for pauses, response-time figures and time-out growth. RoundHalfEven is the
 * one rounding rule: Record uses it for the running mean and GrowTimeOut for the 1.5 step.
 * ComputePause takes its random parts from the caller's source.
 */
#include "crawl/PausePolicy.h"

#include <algorithm>
#include <limits>

namespace skimbolt {

std::int64_t RoundHalfEven(std::int64_t num, std::int64_t den) {
  // Floor division, so the remainder lands in [0, den): -3 / 2 gives q = -2, r = 1 instead of q =
  // -1, r = -1.
  std::int64_t q = num / den;
  std::int64_t r = num % den;
  if (r < 0) {  // floor division
    q -= 1;
    r += den;
  }
  const std::int64_t twice = 2 * r;
  // A tie goes up only from an odd quotient: 5/2 gives 2, 7/2 gives 4, 9/2 gives 4.
  if (twice > den || (twice == den && (q % 2 != 0))) q += 1;
  return q;
}

void TResponseTimes::Record(std::int64_t elapsedMs) {
  // Below the "no answer yet" mark, which a measured time must never look like.
  const auto time = static_cast<std::int32_t>(std::clamp<std::int64_t>(elapsedMs, 0, kNoResponseTime - 1));
  // Min starts at kNoResponseTime and a kept time is always below it, so the first sample always
  // replaces it.
  Min = std::min(Min, time);
  Max = std::max(Max, time);
  // The mean is rebuilt from the previous rounded mean: Avg 100 over 3 samples plus 130 gives
  // 430/4 = 107.5, which rounds to 108. With no samples yet, the old Avg is multiplied by 0.
  Avg = static_cast<std::int32_t>(RoundHalfEven(time + static_cast<std::int64_t>(Avg) * Samples, Samples + 1));
  ++Samples;
}

bool PauseWanted(const TPauseInputs &in) {
  return in.AdaptativeUse || in.HumanBehaviour || in.SpeedFactor > 0;
}

std::int64_t ComputePause(const TPauseInputs &in, IRandomSource &random) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  std::int64_t adaptive = 0;
  if (in.AdaptativeUse && in.ResponseSamples > 1 && in.AdaptativeFactor > 0) {
    // Integer division; with the defaults, 20 / 40 = 0, so the adaptive part is just the mean
    // response time.
    const std::int64_t pages = in.DefaultMaxPage / in.AdaptativeFactor;
    adaptive = pages * in.MinResponseTime + in.AvgResponseTime;
  }
  std::int64_t human = 0;
  if (in.HumanBehaviour) human = random.Random(in.HumanMaxWait) + 500;
  std::int64_t pause = human + static_cast<std::int64_t>(in.SpeedFactor) * 100 + adaptive;
  pause = std::clamp<std::int64_t>(pause, 0, kMax);
  while (pause > in.MaxPause) pause -= random.Random(500);
  return pause;
}

std::int32_t GrowTimeOut(std::int32_t current, std::int32_t base, std::int32_t maxFactor) {
  // 1000 grows to 1500; 3 gives 4.5, which rounds to 4.
  std::int64_t grown = RoundHalfEven(static_cast<std::int64_t>(current) * 3, 2);
  const std::int64_t cap = static_cast<std::int64_t>(base) * maxFactor;
  if (cap < grown) grown = cap;
  grown = std::max<std::int64_t>(grown, current);
  return static_cast<std::int32_t>(std::min<std::int64_t>(grown, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace skimbolt
