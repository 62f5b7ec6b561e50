#pragma once
// skimbolt-cli as a whole: the arguments go through the command table
// (CommandTable.h), then the chosen command runs. The settings command
// (--print-options, or --set alone) runs here; the walk and the demo have
// their own files (WalkCommand.h, DemoCommand.h).

#include <iosfwd>
#include <string>
#include <vector>

#include "CliArguments.h"
#include "CliText.h"
#include "config/Options.h"

namespace skimbolt::cli {

// Applies one --set to the store in memory; false, with the message written
// to `err`, for an unknown key, a value of the wrong kind or out of range.
bool ApplyAssignment(TOptions &options, const TCliAssignment &assignment, std::ostream &err);

// The proxy password of this run, from the environment variable
// (kProxyPasswordVariable), then from --proxy-password-file (its first line),
// set in memory only; --set assignments applied afterwards win. False, with
// the message written, when the file cannot be read.
bool ApplyProxyPassword(TOptions &options, const TCliArguments &arguments, std::ostream &err);

// Tells what a load of the options met: a settings file that could not be
// read or written, the rules and stored values it refused.
void TellLoadNotices(const TOptionsLoadResult &result, std::ostream &err);

// The settings command: loads the options store from the settings folder
// (which writes the settings file, as every start does), applies the --set
// assignments in memory only and prints the options when asked. Messages go
// to `err`. Returns the exit code; nothing asked is bad usage.
int RunSettings(const TCliArguments &arguments, std::ostream &out, std::ostream &err);

// The whole program: parse, then run. Parse errors and the help are told in
// the language of --lang, else of the user's locale; later messages in the
// language of the settings (or of --lang).
int RunCli(const std::vector<std::string> &arguments, std::ostream &out, std::ostream &err);

}  // namespace skimbolt::cli
