#pragma once
// The command table of skimbolt-cli: every argument of the program in one
// table that drives parsing, checking and the help text. Adding a flag is one
// row in CommandTable.cpp (and the field of TCliArguments it sets, and its
// help line in the catalog, English and French). Adding a command is one
// TCliCommand value, one row of the command table (its usage line, the usage
// line shown after a bad command line, its place in the fallback order), a
// selecting flag row when it needs one, and its case in RunCli.
//
// Syntax. A flag taking a value accepts it as the next argument or after '='
// ("--config DIR", "--config=DIR"); a switch takes none. An argument that is
// empty or does not start with '-' is a URL; after "--" every argument is.
//
// Checking. The first bad argument (unknown, value missing or refused) is
// the error. Then the command: a row that selects its command (--demo,
// --print-options) chooses it; otherwise the first command of the fallback
// order (settings, walk) that every argument given belongs to. An argument
// that does not belong to the chosen command is an error too. --help wins
// over everything: with it, the help is printed whatever else is given (in
// the language of --lang when that is valid).
//
// Pure functions over constant tables; any thread.

#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "CliArguments.h"

namespace skimbolt::cli {

struct TCliArgument {
  std::string_view Flag;       // "--config"; empty for the URLs
  std::string_view Alias;      // another spelling ("-h"); empty when none
  std::string_view ValueName;  // as the English help shows it ("DIR"); empty for a switch
  int HelpId = 0;              // its line of the help (%s: the default settings folder)
  int MoreHelpId = 0;          // a second line, or 0
  TCliCommands Commands = 0;   // the commands it may be given to
  bool Selects = false;        // giving it chooses its command (its only one but Help)
  // Stores the value (empty for a switch) in `arguments`; an error when the
  // value is refused.
  std::optional<TCliParseError> (*Apply)(TCliArguments &arguments, const std::string &value) = nullptr;
};

struct TCliCommandRow {
  TCliCommand Command = TCliCommand::None;
  int SynopsisId = 0;    // its usage line in the help
  int ErrorUsageId = 0;  // the usage line printed after a bad command line; 0: none
  int FallbackRank = 0;  // chosen without a selecting argument: lowest rank first; 0: never
};

// The rows, in the order of the help.
std::span<const TCliArgument> CliArgumentTable();
// The commands, in the order of the help (the walk first: the main one).
std::span<const TCliCommandRow> CliCommandTable();
const TCliCommandRow &CliCommandRow(TCliCommand command);

struct TCliParseResult {
  TCliArguments Arguments;
  std::optional<TCliParseError> Error;  // never set when Arguments.Help
};

// Parses and checks the arguments after the program name.
TCliParseResult ParseCliArguments(const std::vector<std::string> &arguments);

// The help, in the current language: usage lines of every command, one line
// per argument, the closing notes.
void PrintHelp(std::ostream &out);

}  // namespace skimbolt::cli
