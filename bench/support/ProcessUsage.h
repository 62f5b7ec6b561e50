#pragma once
// Processor time and peak memory of the running process (every thread), and
// processor time of the calling thread. Processor times do not depend on what
// else the machine runs, wall-clock times do.

#include <sys/resource.h>
#include <time.h>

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

inline double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace skimbolt::bench
