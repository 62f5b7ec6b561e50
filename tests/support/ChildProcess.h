#pragma once
// Runs a program of the build as a child process with a time limit and
// collects its outputs, its exit and its peak memory. For tests that drive
// the headless runner as a user would; any thread, one call at a time per
// thread.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace skimbolt::testing {

struct TChildRun {
  bool TimedOut = false;  // killed after the time limit
  int ExitCode = -1;      // -1 when the program did not exit normally
  long PeakRssKb = 0;     // the child's peak resident size
  std::string Out;
  std::string Err;
};

struct TChildOptions {
  // Set for the child after LC_ALL, LC_MESSAGES and LANG are removed.
  std::vector<std::pair<std::string, std::string>> Environment;
  // Standard output of the child: this file (opened for writing) instead of
  // a temporary one; Out stays empty then.
  std::string StdoutPath;
  // Runs on a thread of its own while the child runs, with its process id.
  std::function<void(pid_t)> WhileRunning;
};

// Runs `program` with `arguments` and an empty standard input. A child still
// running after `limit` is killed (TimedOut).
TChildRun RunChild(const std::string &program, const std::vector<std::string> &arguments,
                   std::chrono::seconds limit, const TChildOptions &options = {});

}  // namespace skimbolt::testing
