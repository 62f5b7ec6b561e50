/*
 * Derives elapsed-time values from two steady-clock points. TotalMs gives zero when now is not
 * after start. ElapsedMs drops whole days from that total, and ElapsedMinutes and ElapsedHours are
 * built on ElapsedMs, while ElapsedText uses the full total. Each one-argument overload reads the
 * clock once and passes that point on.
 */
#include "text/ElapsedTime.h"

namespace skimbolt {

namespace {

constexpr std::int64_t kMsPerDay = 24LL * 3600 * 1000;

// Elapsed milliseconds, never negative.
std::int64_t TotalMs(TElapsedClock::time_point start, TElapsedClock::time_point now) {
  if (now <= start) return 0;
  return std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count();
}

std::string TwoDigits(std::int64_t n) {
  std::string s = std::to_string(n);
  // Only values below 10 get a leading zero; the callers pass 0..59.
  return s.size() < 2 ? "0" + s : s;
}

}  // namespace

std::int64_t ElapsedMs(TElapsedClock::time_point start, TElapsedClock::time_point now) {
  // For example, 25 h 3 min gives 90,180,000 ms, which reduces to 3,780,000.
  return TotalMs(start, now) % kMsPerDay;
}

std::int64_t ElapsedMinutes(TElapsedClock::time_point start, TElapsedClock::time_point now) {
  return ElapsedMs(start, now) / 60000;
}

double ElapsedHours(TElapsedClock::time_point start, TElapsedClock::time_point now) {
  const std::int64_t ms = ElapsedMs(start, now);
  const std::int64_t hours = ms / 3'600'000;
  const std::int64_t minutes = ms / 60000 % 60;
  const std::int64_t seconds = ms / 1000 % 60;
  // Milliseconds below a second are dropped; for example, 1 h 30 min 36 s gives 1 + (30 + 0.6) /
  // 60 = 1.51.
  return static_cast<double>(hours) + (static_cast<double>(minutes) + static_cast<double>(seconds) / 60.0) / 60.0;
}

std::string ElapsedText(TElapsedClock::time_point start, TElapsedClock::time_point now) {
  const std::int64_t total = TotalMs(start, now);
  const std::int64_t hours = total / 3'600'000;  // whole days count as 24 hours each
  // For example, 26 h 5 min 7 s gives "26:05:07".
  return std::to_string(hours) + ":" + TwoDigits(total / 60000 % 60) + ":" + TwoDigits(total / 1000 % 60);
}

std::int64_t ElapsedMs(TElapsedClock::time_point start) { return ElapsedMs(start, TElapsedClock::now()); }
std::int64_t ElapsedMinutes(TElapsedClock::time_point start) { return ElapsedMinutes(start, TElapsedClock::now()); }
double ElapsedHours(TElapsedClock::time_point start) { return ElapsedHours(start, TElapsedClock::now()); }
std::string ElapsedText(TElapsedClock::time_point start) { return ElapsedText(start, TElapsedClock::now()); }

}  // namespace skimbolt
