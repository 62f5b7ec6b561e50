#pragma once
// The walking command of skimbolt-cli, its main one:
//
//   skimbolt-cli [--config DIR] [--set KEY=VALUE]... [--lang en|fr] [--log]
//                [--sites FILE] [--ims FILE] URL...
//
// Adds every URL to a new session with the global walking options, runs the
// walk until it ends, and prints the end-of-walk report on stdout. --log
// prints every log line on stdout; --sites writes one line per site row
// (caption and the nine sub-items, tab-separated; "-" for stdout); --ims
// writes the identifier lines (export/ImLines.h). A progress line goes to
// stderr. Ctrl-C stops the walk (every output is still written); a second
// Ctrl-C quits at once. The engine is built by the engine assembly.

#include <iosfwd>

#include "CliArguments.h"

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

inline constexpr int kExitInterrupted = 130;  // second Ctrl-C

// Walks arguments.Urls with the settings of arguments.ConfigFolder and the
// --set assignments; returns the exit code (2 for an unknown option key, a
// file that cannot be written or no site that could be added).
int RunWalk(const TCliArguments &arguments, std::ostream &out, std::ostream &err);

}  // namespace skimbolt::cli
