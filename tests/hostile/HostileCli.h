#pragma once
// Runs skimbolt-cli as a child process for one hostile walk: its outputs, its
// exit, and its peak memory (the child's own resource usage).

#include <chrono>
#include <string>
#include <vector>

namespace skimbolt::hostile {

struct THostileRun {
  bool TimedOut = false;  // killed after the time limit: the walk did not end
  int ExitCode = -1;      // -1 when the program did not exit normally
  long PeakRssKb = 0;     // the child's peak resident size
  std::string Out;
  std::string Err;
};

// Runs the program built as SKIMBOLT_CLI_PATH with `arguments` (locale
// variables removed, empty standard input). A child still running after
// `limit` is killed.
THostileRun RunWalk(const std::vector<std::string> &arguments, std::chrono::seconds limit);

}  // namespace skimbolt::hostile
