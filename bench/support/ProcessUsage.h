#pragma once
// Processor time and peak memory of the running process (every thread).

#include <sys/resource.h>

namespace skimbolt::bench {

struct TProcessUsage {
  double CpuSeconds = 0;  // user + system
  long PeakRssKb = 0;     // high-water mark since the process started
};

inline TProcessUsage CurrentProcessUsage() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  TProcessUsage result;
  result.CpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  result.PeakRssKb = usage.ru_maxrss;
  return result;
}

}  // namespace skimbolt::bench
