#pragma once
// What the command line of skimbolt-cli says, once parsed by the command
// table (CommandTable.h): the command to run and every value the arguments
// set. Plain data; the runner's exit codes live here too.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace skimbolt::cli {

// The environment variable that may hold the proxy password: unlike a --set
// argument, it is not shown in the process list.
inline constexpr const char *kProxyPasswordVariable = "SKIMBOLT_PROXY_PASSWORD";

// No --lang: the language is the settings' (or the locale's).
inline constexpr int kLanguageFromSettings = -1;

// Exit codes.
inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 2;  // bad command line, unknown option, wrong value

// The runner's commands, as bits of a set (TCliCommands).
enum class TCliCommand : std::uint8_t {
  None = 0,
  Walk = 1,      // walk the URLs given (the main command)
  Demo = 2,      // --demo: serve the bundled demo web and walk it
  Settings = 4,  // --print-options, or --set assignments checked against the store
  Help = 8,      // --help, with whatever else is given
};
using TCliCommands = std::uint8_t;
constexpr TCliCommands operator|(TCliCommand a, TCliCommand b) {
  return static_cast<TCliCommands>(static_cast<TCliCommands>(a) | static_cast<TCliCommands>(b));
}
constexpr TCliCommands operator|(TCliCommands a, TCliCommand b) {
  return static_cast<TCliCommands>(a | static_cast<TCliCommands>(b));
}
constexpr bool Has(TCliCommands set, TCliCommand command) {
  return (set & static_cast<TCliCommands>(command)) != 0;
}

struct TCliAssignment {
  std::string Key;
  std::string Value;
};

struct TCliParseError {
  int MessageId = 0;
  std::vector<std::string> Arguments;  // the message's %s, in order
};

struct TCliArguments {
  TCliCommand Command = TCliCommand::Settings;
  bool Help = false;                        // --help, -h
  std::optional<std::string> ConfigFolder;  // --config; the hive's default folder when unset
  std::vector<TCliAssignment> Assignments;  // --set, in command-line order
  int Language = kLanguageFromSettings;     // --lang
  bool Log = false;                         // --log
  std::optional<std::string> SitesFile;     // --sites ("-": standard output)
  std::optional<std::string> ImsFile;       // --ims ("-": standard output)
  bool Demo = false;                        // --demo
  bool PrintOptions = false;                // --print-options
  std::vector<std::string> Urls;            // the URLs, in order
  std::vector<std::string> Sessions;        // --session, in order (the later ones added)
  std::optional<std::string> SaveSession;   // --save-session
  bool NoWalk = false;                      // --no-walk
  std::vector<std::string> Imports;         // --import, in order
  std::optional<std::string> ExportFile;    // --export
  std::optional<std::string> ExportReport;  // --report: "ims" or "sites"
  std::optional<std::string> ExportFormat;  // --format; unset: from the export file's extension
  std::optional<std::string> ProxyPasswordFile;  // --proxy-password-file
  std::optional<std::string> Journal;       // --journal: the walk's journal file
  std::optional<std::string> Resume;        // --resume: the journal of the walk to finish
  std::vector<std::string> Merges;          // --merge: the shard journals (the URLs given join them)
  std::uint32_t ShardIndex = 0;             // --shard K/N: K
  std::uint32_t ShardCount = 1;             // N (1: no shards)
};

}  // namespace skimbolt::cli
