#pragma once
// Runs skimbolt-cli as a child process for one hostile walk: its outputs, its
// exit, and its peak memory (the child's own resource usage).

#include <sys/types.h>

#include <chrono>
#include <functional>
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

struct TRunOptions {
  // Standard output of the child: this file (opened for writing) instead of
  // a temporary one; Out stays empty then.
  std::string StdoutPath;
  // Runs on a thread of its own while the child runs, with its process id.
  std::function<void(pid_t)> WhileRunning;
};

// Runs the program built as SKIMBOLT_CLI_PATH with `arguments` (locale
// variables removed, empty standard input). A child still running after
// `limit` is killed.
THostileRun RunWalk(const std::vector<std::string> &arguments, std::chrono::seconds limit,
                    const TRunOptions &options = {});

}  // namespace skimbolt::hostile
