#pragma once
// The walking command of skimbolt-cli:
//
//   skimbolt-cli [--config DIR] [--set KEY=VALUE]... [--lang en|fr] [--log]
//                [--sites FILE] URL...
//
// Adds every URL to a new session with the global walking options, runs the
// walk until it ends, and prints the end-of-walk report on stdout. --log
// prints every log line on stdout; --sites writes one line per site row
// (caption and the nine sub-items, tab-separated; "-" for stdout). A progress
// line goes to stderr. Ctrl-C stops the walk (every output is still written);
// a second Ctrl-C quits at once.

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "CliOptions.h"

namespace skimbolt::cli {

inline constexpr int kWalkMsgUsage = 8150;
inline constexpr int kWalkMsgBadLanguage = 8151;  // %s: the value
inline constexpr int kWalkMsgCannotWrite = 8152;  // %s: the file
inline constexpr int kWalkMsgNoSite = 8153;
inline constexpr int kWalkMsgProgress = 8154;  // walking, queued, done, pages, IMs, elapsed
inline constexpr int kWalkMsgStopping = 8155;
inline constexpr int kWalkMsgNotice = 8156;  // %s: a catalog text of the engine
inline constexpr int kWalkMsgUsageLine = 8157;
inline constexpr int kWalkMsgUsageUrls = 8158;
inline constexpr int kWalkMsgUsageLang = 8159;
inline constexpr int kWalkMsgUsageLog = 8160;
inline constexpr int kWalkMsgUsageSites = 8161;
inline constexpr int kWalkMsgUsageStop = 8162;

// The walking command's lines of --help.
void PrintWalkUsage(std::ostream &out);

inline constexpr int kExitInterrupted = 130;  // second Ctrl-C

struct TWalkCommand {
  std::optional<std::string> ConfigFolder;
  std::vector<TCliAssignment> Assignments;
  int Language = -1;  // -1: the settings' language
  bool Log = false;
  std::optional<std::string> SitesFile;
  std::optional<std::string> ImsFile;  // --ims: identifier lines at the end ("-": stdout)
  bool Demo = false;                   // --demo: walk the bundled demo web (DemoCommand.h)
  std::vector<std::string> Urls;
};

struct TWalkParseResult {
  TWalkCommand Command;
  std::optional<TCliParseError> Error;
};

// The arguments ask for a walk: some URL, or --lang, --log or --sites.
bool IsWalkCommandLine(const std::vector<std::string> &arguments);
TWalkParseResult ParseWalkCommandLine(const std::vector<std::string> &arguments);

// Parses and runs; returns the exit code (2 for bad usage, an unknown option
// key or a file that cannot be written).
int RunWalkCli(const std::vector<std::string> &arguments, std::ostream &out, std::ostream &err);

// Runs a parsed walk of command.Urls; returns the exit code.
int RunWalk(const TWalkCommand &command, std::ostream &out, std::ostream &err);

}  // namespace skimbolt::cli
