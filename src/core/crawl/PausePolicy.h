#pragma once
// Politeness arithmetic of a walker: the pause between two pages and the growth
// of the time-outs on a slow site, and the response-time figures they read.
// Pure functions and plain values; the walker reads its options into the
// inputs and does the waiting and reporting itself.

#include <cstdint>

#include "crawl/WalkCounters.h"
#include "platform/RandomSource.h"

namespace skimbolt {

struct TPauseInputs {
  bool AdaptativeUse = true;              // "AgentAdaptativeUse"
  std::int32_t AdaptativeFactor = 40;     // "AgentAdaptativeFactor"
  bool HumanBehaviour = false;            // "AgentHumanBehaviour"
  std::int32_t HumanMaxWait = 6000;       // "AgentHumanMaxWait", ms
  std::int32_t SpeedFactor = 2;           // "AgentSpeedFactor", x 100 ms
  std::int32_t MaxPause = 10000;          // "AgentMaxPause", ms
  std::int32_t DefaultMaxPage = 20;       // "WalkerDefaultMaxPage"
  std::int32_t MinResponseTime = kNoResponseTime;  // the walker's response-time figures
  std::int32_t AvgResponseTime = kFigureUnknown;
  std::int32_t ResponseSamples = 0;
};

// False when neither the adaptive method, nor the human behaviour, nor a speed
// factor above 0 is set: the walker then only reports, without computing a pause.
bool PauseWanted(const TPauseInputs &in);

// The pause in ms (the walker sleeps only when it is above 0):
//   adaptive part = (DefaultMaxPage div AdaptativeFactor) x MinResponseTime +
//                   AvgResponseTime, when the adaptive method is on and more than
//                   one response time was measured (0 when the factor is not
//                   above 0, which no option page produces);
//   human part    = random [0, HumanMaxWait) + 500 when the human behaviour is on;
//   pause         = human part + SpeedFactor x 100 + adaptive part,
//   then lowered by random steps of 0..499 ms while above MaxPause.
// Computed in 64 bits and kept within the 32-bit range before the lowering, so huge
// response times cannot wrap around.
std::int64_t ComputePause(const TPauseInputs &in, IRandomSource &random);

// One growth step of a time-out on a slow site: round(current x 1.5), half to
// even, capped at base x maxFactor. The result is never below `current`: a cap
// under the current value (a factor below 1, or 0) leaves the time-out as it is
// instead of shrinking it to nothing (0 would mean "no time-out at all").
std::int32_t GrowTimeOut(std::int32_t current, std::int32_t base, std::int32_t maxFactor);

// Rounds num / den to the nearest integer, halves to the even neighbour (den > 0).
std::int64_t RoundHalfEven(std::int64_t num, std::int64_t den);

// A walker's response-time figures (ms), the pause's inputs: the shortest, the
// longest and the running mean (rounded half to even) of the samples so far.
struct TResponseTimes {
  std::int32_t Min = kNoResponseTime;
  std::int32_t Max = kFigureUnknown;
  std::int32_t Avg = kFigureUnknown;
  std::int32_t Samples = 0;

  // Adds one time; a time is kept below the "no answer yet" mark.
  void Record(std::int64_t elapsedMs);
};

}  // namespace skimbolt
