#pragma once
// The walking command of skimbolt-cli, its main one:
//
//   skimbolt-cli [--config DIR] [--set KEY=VALUE]... [--lang en|fr] [--log]
//                [--sites FILE] [--ims FILE] [--session FILE]... [--import FILE]...
//                [--no-walk] [--save-session FILE]
//                [--export FILE --report ims|sites [--format F]] URL...
//
// Builds the session: the sites (and settings, unless "OpenWarningMode" is 2)
// of every --session file, the later ones added as the add command does, the
// sites of every --import list, then every URL with the global walking
// options. A session file that cannot be loaded stops everything before any
// output file is written (exit 2). Then, unless --no-walk, runs the walk
// until it ends and prints the end-of-walk report on stdout. At the end:
// --save-session writes the session (with the settings unless
// "SaveWarningMode" is 2) and --export writes a report of the identifiers
// or the sites, both through a temporary file. --log
// prints every log line on stdout; --sites writes one line per site row
// (caption and the nine sub-items, tab-separated; "-" for stdout); --ims
// writes the identifier lines (export/ImLines.h). A progress line goes to
// stderr. Ctrl-C stops the walk (every output is still written); a second
// Ctrl-C quits at once. The engine is built by the engine assembly.

#include <iosfwd>

#include "CliArguments.h"

namespace skimbolt::cli {

inline constexpr int kExitInterrupted = 130;  // second Ctrl-C

// Walks arguments.Urls with the settings of arguments.ConfigFolder and the
// --set assignments; returns the exit code (2 for an unknown option key, a
// file that cannot be written or no site that could be added).
int RunWalk(const TCliArguments &arguments, std::ostream &out, std::ostream &err);

}  // namespace skimbolt::cli
