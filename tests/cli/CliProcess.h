#pragma once
// Runs skimbolt-cli as a child process and collects its outputs.

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "ChildProcess.h"

namespace skimbolt::testing {

using CliRun = TChildRun;

// Runs the program built as SKIMBOLT_CLI_PATH with `arguments`. The locale
// variables LC_ALL, LC_MESSAGES and LANG are removed, then `environment`
// (name, value) pairs are set for the child, whose standard input is empty.
// A child still running after `limit` is killed (TimedOut).
inline CliRun RunSkimboltCli(const std::vector<std::string> &arguments,
                             const std::vector<std::pair<std::string, std::string>> &environment = {},
                             std::chrono::seconds limit = std::chrono::seconds(120)) {
  TChildOptions options;
  options.Environment = environment;
  return RunChild(SKIMBOLT_CLI_PATH, arguments, limit, options);
}

}  // namespace skimbolt::testing
