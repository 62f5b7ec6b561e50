#pragma once
// The machine's load average, printed beside wall-clock figures: walkers run
// at idle priority, so any other work on the machine slows a walk down.

#include <cstdio>
#include <string>

namespace skimbolt::bench {

// "1.23 0.98 0.75" (1, 5 and 15 minutes), or "unknown".
inline std::string LoadAverageText() {
  double one = 0;
  double five = 0;
  double fifteen = 0;
  FILE *file = std::fopen("/proc/loadavg", "r");
  if (!file) return "unknown";
  const int read = std::fscanf(file, "%lf %lf %lf", &one, &five, &fifteen);
  std::fclose(file);
  if (read != 3) return "unknown";
  char text[64];
  std::snprintf(text, sizeof text, "%.2f %.2f %.2f", one, five, fifteen);
  return text;
}

}  // namespace skimbolt::bench
