#pragma once
// Runs skimbolt-cli as a child process for one hostile walk: its outputs, its
// exit, and its peak memory (the child's own resource usage).

#include <chrono>
#include <string>
#include <vector>

#include "ChildProcess.h"

namespace skimbolt::hostile {

using THostileRun = testing::TChildRun;
using TRunOptions = testing::TChildOptions;

// Runs the program built as SKIMBOLT_CLI_PATH with `arguments` (locale
// variables removed, empty standard input). A child still running after
// `limit` is killed.
inline THostileRun RunWalk(const std::vector<std::string> &arguments, std::chrono::seconds limit,
                           const TRunOptions &options = {}) {
  return testing::RunChild(SKIMBOLT_CLI_PATH, arguments, limit, options);
}

}  // namespace skimbolt::hostile
