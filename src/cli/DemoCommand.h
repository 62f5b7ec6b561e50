#pragma once
// skimbolt-cli --demo [--config DIR] [--lang en|fr] [--set KEY=VALUE]... [--ims FILE]
//
// Serves the bundled demo web (DemoWeb.h) on its loopback addresses, walks it
// from its start page with the walking command, and prints the identifiers
// found (as --ims - would, unless --ims names a file), then the end-of-walk
// report. For this run only, pauses are off ("AgentSpeedFactor" 0, adaptive
// pause and human behaviour off) and feeds are followed ("AgentHandleXML"
// on); --set assignments come after these and may override them. Nothing is
// saved. Without --config the settings live in a new temporary folder,
// removed at the end, so a demo never reads or touches the user's settings.

#include <iosfwd>
#include <string>
#include <vector>

#include "CliArguments.h"

namespace skimbolt::cli {

// The demo could not be served (an address could not be bound...).
inline constexpr int kExitDemoFailed = 1;

// The option values a demo run sets before the user's --set assignments.
std::vector<TCliAssignment> DemoAssignments();

// Runs a parsed command with Demo set; returns the exit code.
int RunDemo(TCliArguments command, std::ostream &out, std::ostream &err);

}  // namespace skimbolt::cli
