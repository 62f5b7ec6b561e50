#pragma once
// The command line of skimbolt-cli, parsed into one command.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace skimbolt::cli {

// Catalog ids of the runner's texts (data/catalog/cli.txt).
inline constexpr int kCliMsgUsage = 8100;           // first line of the help
inline constexpr int kCliMsgUsageConfig = 8101;     // %s: the default settings folder
inline constexpr int kCliMsgUsagePrint = 8102;
inline constexpr int kCliMsgUsageSet = 8103;
inline constexpr int kCliMsgUsageHelp = 8104;
inline constexpr int kCliMsgUsageValues = 8105;
inline constexpr int kCliMsgUnknownArgument = 8110;  // %s: the argument
inline constexpr int kCliMsgMissingValue = 8111;     // %s: the flag
inline constexpr int kCliMsgBadAssignment = 8112;    // %s: the text after --set
inline constexpr int kCliMsgUnknownOption = 8113;    // %s: the key
inline constexpr int kCliMsgBadBoolean = 8114;       // %s %s: key, value
inline constexpr int kCliMsgBadInteger = 8115;       // %s %s: key, value
inline constexpr int kCliMsgNothingToDo = 8116;
inline constexpr int kCliMsgNotice = 8117;           // %s: a message of another part (settings file...)

// Exit codes.
inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 2;  // bad command line, unknown option, wrong value

struct TCliAssignment {
  std::string Key;
  std::string Value;
};

struct TCliCommand {
  bool Help = false;
  std::optional<std::string> ConfigFolder;  // --config; the hive's default folder when unset
  bool PrintOptions = false;
  std::vector<TCliAssignment> Assignments;  // --set, in command-line order
  // True when the command asks for something to be done.
  bool HasAction() const { return Help || PrintOptions || !Assignments.empty(); }
};

struct TCliParseError {
  int MessageId = 0;
  std::vector<std::string> Arguments;  // the message's %s, in order
};

struct TCliParseResult {
  TCliCommand Command;
  std::optional<TCliParseError> Error;
};

// Parses the arguments after the program name. Flags taking a value accept it
// as the next argument or after '=' ("--config DIR", "--config=DIR").
TCliParseResult ParseCommandLine(const std::vector<std::string> &arguments);

}  // namespace skimbolt::cli
