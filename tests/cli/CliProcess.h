#pragma once
// Runs skimbolt-cli as a child process and collects its outputs.

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace skimbolt::testing {

struct CliRun {
  bool TimedOut = false;  // killed after the time limit
  int ExitCode = -1;      // -1 when the program did not exit normally
  std::string Out;
  std::string Err;
};

// Runs the program built as SKIMBOLT_CLI_PATH with `arguments`. The locale
// variables LC_ALL, LC_MESSAGES and LANG are removed, then `environment`
// (name, value) pairs are set for the child, whose standard input is empty.
// A child still running after `limit` is killed (TimedOut).
CliRun RunSkimboltCli(const std::vector<std::string> &arguments,
                      const std::vector<std::pair<std::string, std::string>> &environment = {},
                      std::chrono::seconds limit = std::chrono::seconds(120));

}  // namespace skimbolt::testing
