#pragma once
// Elapsed-time values measured from a start point to now. Time points come
// from the monotonic clock so that a change of the wall clock during a walk
// does not disturb them. Each function has an overload taking "now".

#include <chrono>
#include <cstdint>
#include <string>

namespace skimbolt {

using TElapsedClock = std::chrono::steady_clock;

// Milliseconds of the time-of-day part of the elapsed time (whole days dropped).
std::int64_t ElapsedMs(TElapsedClock::time_point start, TElapsedClock::time_point now);
std::int64_t ElapsedMs(TElapsedClock::time_point start);
// Hours * 60 + minutes of the time-of-day part.
std::int64_t ElapsedMinutes(TElapsedClock::time_point start, TElapsedClock::time_point now);
std::int64_t ElapsedMinutes(TElapsedClock::time_point start);
// hours + (minutes + seconds / 60) / 60 of the time-of-day part.
double ElapsedHours(TElapsedClock::time_point start, TElapsedClock::time_point now);
double ElapsedHours(TElapsedClock::time_point start);
// "h:mm:ss" where h counts whole days as 24 hours and is not padded.
std::string ElapsedText(TElapsedClock::time_point start, TElapsedClock::time_point now);
std::string ElapsedText(TElapsedClock::time_point start);

}  // namespace skimbolt
