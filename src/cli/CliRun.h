#pragma once
// Runs a parsed command of skimbolt-cli against the options store.

#include <iosfwd>
#include <string>
#include <vector>

#include "CliOptions.h"
#include "config/Options.h"

namespace skimbolt::cli {

// The catalog text `id` in the current language with its %s filled in.
std::string CliText(int id, const std::vector<std::string> &arguments = {});

// Applies one --set to the store in memory; false, with the message written
// to `err`, for an unknown key, a value of the wrong kind or out of range.
bool ApplyAssignment(TOptions &options, const TCliAssignment &assignment, std::ostream &err);

// Tells the rules and stored values refused by a load of the options.
void TellLoadNotices(const TOptionsLoadResult &result, std::ostream &err);

// Prints the usage text.
void PrintUsage(std::ostream &out);

// Loads the options store from the command's settings folder (which writes the
// settings file, as every start does), applies the --set assignments in memory
// only and prints what was asked. Messages go to `err`. Returns the exit code.
int RunCommand(const TCliCommand &command, std::ostream &out, std::ostream &err);

// The whole program: parse, then run. Parse errors are told in the language
// of the user's locale; later messages in the language of the settings.
int RunCli(const std::vector<std::string> &arguments, std::ostream &out, std::ostream &err);

}  // namespace skimbolt::cli
