/*
 * Parses the command line against one constant table of argument rows. Each row carries its
 * spellings, value name, help ids, the mask of commands it belongs to, whether it selects its
 * command, and an Apply function that stores the value in TCliArguments. ParseCliArguments walks
 * the arguments, finds each row, applies it and records it as a TGiven. It then handles --help,
 * checks the export flags, chooses the command from the recorded rows and rejects rows foreign to
 * that command. The fail lambda keeps only the first error, so earlier problems win over later
 * checks. PrintHelp renders the same tables.
 */
#include "CommandTable.h"

#include <ostream>

#include "CliText.h"
#include "DemoCommand.h"
#include "WalkCommand.h"
#include "catalog/MessageCatalog.h"
#include "catalog/MessageIds.h"
#include "export/ResultExports.h"
#include "journal/JournalKeeper.h"
#include "platform/SettingsHive.h"

namespace skimbolt::cli {
namespace {

using enum TCliCommand;

// Command masks used by the rows. kWalkOnly is Walk alone, cast to the same mask type the other
// sets have.
constexpr TCliCommands kWalks = Walk | Demo;
constexpr TCliCommands kEvery = Walk | Demo | Settings | Help;
constexpr TCliCommands kWalkOnly = static_cast<TCliCommands>(Walk);

// Any text accepted here counts as a URL, including an empty one, because IsUrl treats an empty
// argument as a URL.
std::optional<TCliParseError> SetUrl(TCliArguments &a, const std::string &value) {
  a.Urls.push_back(value);
  return std::nullopt;
}

std::optional<TCliParseError> SetConfig(TCliArguments &a, const std::string &value) {
  // Setters of path flags refuse an empty value with the missing-value message, so "--config="
  // fails like a bare "--config" at the end.
  if (value.empty()) return TCliParseError{msg::CliMissingValue, {"--config"}};
  a.ConfigFolder = value;
  return std::nullopt;
}

// Splits at the first '='. "a=b=c" gives key "a" and value "b=c", and "k=" gives an empty value.
// "=x" and text with no '=' are refused.
std::optional<TCliParseError> SetAssignment(TCliArguments &a, const std::string &value) {
  const std::size_t equals = value.find('=');
  if (equals == std::string::npos || equals == 0) return TCliParseError{msg::CliBadAssignment, {value}};
  a.Assignments.push_back({value.substr(0, equals), value.substr(equals + 1)});
  return std::nullopt;
}

// Only the exact spellings "en" and "fr" are accepted; "EN" is refused.
std::optional<TCliParseError> SetLanguage(TCliArguments &a, const std::string &value) {
  if (value == "en") {
    a.Language = kEnglish;
  } else if (value == "fr") {
    a.Language = kFrench;
  } else {
    return TCliParseError{msg::WalkBadLanguage, {value}};
  }
  return std::nullopt;
}

std::optional<TCliParseError> SetLog(TCliArguments &a, const std::string &) {
  a.Log = true;
  return std::nullopt;
}

// Setters that assign instead of append keep the last occurrence: "--sites a --sites b" writes to
// b.
std::optional<TCliParseError> SetSites(TCliArguments &a, const std::string &value) {
  a.SitesFile = value;
  return std::nullopt;
}

std::optional<TCliParseError> SetIms(TCliArguments &a, const std::string &value) {
  a.ImsFile = value;
  return std::nullopt;
}

// --session, --import and --merge append, so each may be repeated and keeps its order.
std::optional<TCliParseError> SetSession(TCliArguments &a, const std::string &value) {
  if (value.empty()) return TCliParseError{msg::CliMissingValue, {"--session"}};
  a.Sessions.push_back(value);
  return std::nullopt;
}

std::optional<TCliParseError> SetSaveSession(TCliArguments &a, const std::string &value) {
  if (value.empty()) return TCliParseError{msg::CliMissingValue, {"--save-session"}};
  a.SaveSession = value;
  return std::nullopt;
}

std::optional<TCliParseError> SetNoWalk(TCliArguments &a, const std::string &) {
  a.NoWalk = true;
  return std::nullopt;
}

std::optional<TCliParseError> SetImport(TCliArguments &a, const std::string &value) {
  if (value.empty()) return TCliParseError{msg::CliMissingValue, {"--import"}};
  a.Imports.push_back(value);
  return std::nullopt;
}

std::optional<TCliParseError> SetExport(TCliArguments &a, const std::string &value) {
  if (value.empty()) return TCliParseError{msg::CliMissingValue, {"--export"}};
  a.ExportFile = value;
  return std::nullopt;
}

std::optional<TCliParseError> SetReport(TCliArguments &a, const std::string &value) {
  if (value != "ims" && value != "sites") return TCliParseError{msg::WalkBadReport, {value}};
  a.ExportReport = value;
  return std::nullopt;
}

std::optional<TCliParseError> SetFormat(TCliArguments &a, const std::string &value) {
  if (!ExportFormatByName(value)) return TCliParseError{msg::WalkBadFormat, {value}};
  a.ExportFormat = value;
  return std::nullopt;
}

std::optional<TCliParseError> SetJournal(TCliArguments &a, const std::string &value) {
  if (value.empty()) return TCliParseError{msg::CliMissingValue, {"--journal"}};
  a.Journal = value;
  return std::nullopt;
}

std::optional<TCliParseError> SetResume(TCliArguments &a, const std::string &value) {
  if (value.empty()) return TCliParseError{msg::CliMissingValue, {"--resume"}};
  a.Resume = value;
  return std::nullopt;
}

// Both shard fields are set from one parsed value; a value ParseShard refuses leaves them
// untouched.
std::optional<TCliParseError> SetShard(TCliArguments &a, const std::string &value) {
  const auto shard = ParseShard(value);
  if (!shard) return TCliParseError{msg::JournalBadShard, {value}};
  a.ShardIndex = shard->Index;
  a.ShardCount = shard->Count;
  return std::nullopt;
}

std::optional<TCliParseError> SetMerge(TCliArguments &a, const std::string &value) {
  if (value.empty()) return TCliParseError{msg::CliMissingValue, {"--merge"}};
  a.Merges.push_back(value);
  return std::nullopt;
}

std::optional<TCliParseError> SetDemo(TCliArguments &a, const std::string &) {
  a.Demo = true;
  return std::nullopt;
}

std::optional<TCliParseError> SetPrintOptions(TCliArguments &a, const std::string &) {
  a.PrintOptions = true;
  return std::nullopt;
}

std::optional<TCliParseError> SetProxyPasswordFile(TCliArguments &a, const std::string &value) {
  if (value.empty()) return TCliParseError{msg::CliMissingValue, {"--proxy-password-file"}};
  a.ProxyPasswordFile = value;
  return std::nullopt;
}

std::optional<TCliParseError> SetHelp(TCliArguments &a, const std::string &) {
  a.Help = true;
  return std::nullopt;
}

// flag, alias, value name, help line(s), commands, selects, what it sets
constexpr TCliArgument kArguments[] = {
    {"", "", "URL...", msg::WalkUsageUrls, 0, kWalks, false, SetUrl},
    {"--config", "", "DIR", msg::CliUsageConfig, 0, kEvery, false, SetConfig},
    {"--set", "", "KEY=VALUE", msg::CliUsageSet, 0, kEvery, false, SetAssignment},
    {"--proxy-password-file", "", "FILE", msg::CliUsageProxyPasswordFile, 0, kEvery, false, SetProxyPasswordFile},
    {"--lang", "", "en|fr", msg::WalkUsageLang, 0, kWalks | Help, false, SetLanguage},
    {"--log", "", "", msg::WalkUsageLog, 0, kWalks, false, SetLog},
    {"--sites", "", "FILE", msg::WalkUsageSites, 0, kWalks, false, SetSites},
    {"--ims", "", "FILE", msg::DemoUsageIms, msg::DemoUsageImsFormat, kWalks, false, SetIms},
    {"--session", "", "FILE", msg::WalkUsageSession, 0, kWalkOnly, false, SetSession},
    {"--import", "", "FILE", msg::WalkUsageImport, 0, kWalkOnly, false, SetImport},
    {"--no-walk", "", "", msg::WalkUsageNoWalk, 0, kWalkOnly, false, SetNoWalk},
    {"--save-session", "", "FILE", msg::WalkUsageSaveSession, 0, kWalks, false, SetSaveSession},
    {"--export", "", "FILE", msg::WalkUsageExport, 0, kWalks, false, SetExport},
    {"--report", "", "ims|sites", msg::WalkUsageReport, 0, kWalks, false, SetReport},
    {"--format", "", "F", msg::WalkUsageFormat, 0, kWalks, false, SetFormat},
    {"--journal", "", "FILE", msg::JournalUsageJournal, 0, kWalkOnly, false, SetJournal},
    {"--resume", "", "FILE", msg::JournalUsageResume, 0, kWalkOnly, false, SetResume},
    {"--shard", "", "K/N", msg::JournalUsageShard, 0, kWalkOnly, false, SetShard},
    {"--merge", "", "FILE...", msg::JournalUsageMerge, 0, kWalkOnly, false, SetMerge},
    {"--demo", "", "", msg::DemoUsageDemo, 0, Demo | Help, true, SetDemo},
    {"--print-options", "", "", msg::CliUsagePrint, 0, Settings | Help, true, SetPrintOptions},
    {"--help", "-h", "", msg::CliUsageHelp, 0, kEvery, false, SetHelp},
};

// command, usage line, usage line after a bad command line, fallback rank
constexpr TCliCommandRow kCommands[] = {
    {Walk, msg::WalkUsageLine, msg::WalkUsage, 2},
    {Demo, msg::DemoUsageLine, msg::WalkUsage, 0},
    {Settings, msg::CliUsageSettingsLine, 0, 1},
    {Help, msg::CliUsageHelpLine, 0, 0},
};

// The closing notes of the help.
constexpr int kNotes[] = {msg::CliUsageValues, msg::CliUsageProxyPassword, msg::WalkUsageStop, msg::JournalUsageNote};

// Only a leading '-' makes a flag, so a lone "-" is not a URL and is looked up as a flag.
bool IsUrl(const std::string &argument) { return argument.empty() || argument[0] != '-'; }

// The row with no flag is the URL row. kArguments[0] is returned when none exists, which in this
// table is that row anyway.
const TCliArgument &UrlRow() {
  for (const TCliArgument &row : kArguments)
    if (row.Flag.empty()) return row;
  return kArguments[0];
}

// The row of a flag argument ("--config", "--config=DIR", "-h"); null when none.
const TCliArgument *FindRow(std::string_view argument, bool &inlineValue) {
  // Rows are tried in table order, each by its flag and then its alias; the URL row is skipped.
  for (const TCliArgument &row : kArguments) {
    if (row.Flag.empty()) continue;
    for (const std::string_view spelling : {row.Flag, row.Alias}) {
      if (spelling.empty()) continue;
      if (argument == spelling) {
        inlineValue = false;
        return &row;
      }
      // A spelling followed by '=' gives an inline value. "--config=DIR" matches "--config", while
      // "--configX" matches nothing because the next character must be '='.
      if (argument.size() > spelling.size() && argument.starts_with(spelling) && argument[spelling.size()] == '=') {
        // "--log=1": a switch takes no value, the argument is unknown.
        if (row.ValueName.empty()) return nullptr;
        inlineValue = true;
        return &row;
      }
    }
  }
  return nullptr;
}

// What was given, kept for choosing the command and naming arguments in conflicts. For a flag,
// Text is the row's Flag, so "-h" is recorded as "--help".
struct TGiven {
  const TCliArgument *Row;
  std::string Text;  // as written (a URL, or the flag)
};

}  // namespace

std::span<const TCliArgument> CliArgumentTable() { return kArguments; }

std::span<const TCliCommandRow> CliCommandTable() { return kCommands; }

// An unknown command value gets the first row, the walk's.
const TCliCommandRow &CliCommandRow(TCliCommand command) {
  for (const TCliCommandRow &row : kCommands)
    if (row.Command == command) return row;
  return kCommands[0];
}

TCliParseResult ParseCliArguments(const std::vector<std::string> &arguments) {
  TCliParseResult result;
  TCliArguments &parsed = result.Arguments;
  // Only the first error is kept, so a bad argument reported early is not hidden by later export
  // or conflict checks.
  const auto fail = [&result](TCliParseError error) {
    if (!result.Error) result.Error = std::move(error);
  };
  std::vector<TGiven> given;
  bool onlyUrls = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string &argument = arguments[i];
    // Only the first "--" is a separator; a later "--" is taken as a URL.
    if (!onlyUrls && argument == "--") {
      onlyUrls = true;
      continue;
    }
    if (onlyUrls || IsUrl(argument)) {
      const TCliArgument &row = UrlRow();
      // URL rows are recorded even when refused, so they still take part in choosing the command.
      if (auto error = row.Apply(parsed, argument)) fail(std::move(*error));
      given.push_back({&row, argument});
      continue;
    }
    bool inlineValue = false;
    const TCliArgument *row = FindRow(argument, inlineValue);
    if (!row) {
      fail({msg::CliUnknownArgument, {argument}});
      continue;
    }
    std::string value;
    if (inlineValue) {
      // The value starts after the first '=': "--set=a=b" gives the value "a=b".
      value = argument.substr(argument.find('=') + 1);
    } else if (!row->ValueName.empty()) {
      // A value flag in last place records its row and stops parsing, so any error from later
      // checks stays behind the missing-value one.
      if (i + 1 >= arguments.size()) {
        fail({msg::CliMissingValue, {std::string(row->Flag)}});
        given.push_back({row, std::string(row->Flag)});
        break;
      }
      // The next argument is taken whatever it looks like: "--config --set" sets the folder to
      // "--set".
      value = arguments[++i];
    }
    if (auto error = row->Apply(parsed, value)) fail(std::move(*error));
    given.push_back({row, std::string(row->Flag)});
  }

  // Help wins over everything: the error is dropped and no further checks run, while a valid
  // --lang has already been stored.
  if (parsed.Help) {
    parsed.Command = Help;
    result.Error.reset();
    return result;
  }

  // An export names its report; its format comes from --format or from the
  // file's extension. --report and --format belong to an export.
  if (parsed.ExportFile) {
    // An export needs --report, and a format either from --format or from the file's extension.
    if (!parsed.ExportReport) fail({msg::WalkNoReport, {}});
    if (!parsed.ExportFormat && !ExportFormatOfPath(*parsed.ExportFile))
      fail({msg::WalkUnknownFormat, {*parsed.ExportFile}});
  } else if (parsed.ExportReport || parsed.ExportFormat) {
    fail({msg::WalkExportAlone, {parsed.ExportReport ? "--report" : "--format"}});
  }

  // The command: chosen by a selecting argument, else the first of the
  // fallback order that every argument belongs to.
  const TGiven *selector = nullptr;
  // shared starts with every bit set and keeps only the commands all given rows accept. "--config
  // DIR URL" leaves Walk|Demo; no arguments leave all bits.
  TCliCommands shared = static_cast<TCliCommands>(0xFF);
  for (const TGiven &g : given) {
    shared &= g.Row->Commands;
    if (!g.Row->Selects) continue;
    if (!selector) {
      selector = &g;
    } else if (selector->Row != g.Row) {
      // Two different selecting flags conflict. The same selecting flag given twice is accepted.
      fail({msg::CliConflict, {g.Text, selector->Text}});
    }
  }
  TCliCommand chosen = None;
  if (selector) {
    // A selecting row belongs to one command besides Help, so this loop picks that one: --demo
    // (Demo|Help) picks Demo.
    for (const TCliCommandRow &command : kCommands)
      if (command.Command != Help && Has(selector->Row->Commands, command.Command)) chosen = command.Command;
  } else {
    int rank = 0;
    for (const TCliCommandRow &command : kCommands) {
      // The lowest positive rank among the shared commands wins. Settings is 1 and Walk is 2; Demo
      // and Help are 0 and never fall back. "--set k=v" alone picks Settings, a URL picks Walk,
      // and no arguments pick Settings.
      if (command.FallbackRank > 0 && Has(shared, command.Command) && (rank == 0 || command.FallbackRank < rank)) {
        chosen = command.Command;
        rank = command.FallbackRank;
      }
    }
    // Nothing fits every argument: the first argument's own command.
    if (chosen == None && !given.empty()) {
      // With no shared command, the first given argument's first non-Help command in table order
      // is used.
      for (const TCliCommandRow &command : kCommands)
        if (chosen == None && command.Command != Help && Has(given.front().Row->Commands, command.Command))
          chosen = command.Command;
    }
    // Settings is the last resort when nothing else was chosen.
    if (chosen == None) chosen = Settings;
  }
  parsed.Command = chosen;
  // The first given row foreign to the chosen command is reported against the selector, or else
  // against the first given row that does belong. "--demo --session f" reports "--session" against
  // "--demo".
  for (const TGiven &g : given) {
    if (Has(g.Row->Commands, chosen)) continue;
    const TGiven *other = selector;
    for (const TGiven &h : given)
      if (!other && Has(h.Row->Commands, chosen)) other = &h;
    fail({msg::CliConflict, {g.Text, other ? other->Text : std::string()}});
    break;
  }
  return result;
}

void PrintHelp(std::ostream &out) {
  // Every row's help line gets the default settings folder as its argument.
  const std::string folder = TSettingsHive::DefaultFolder();
  out << CliText(msg::CliUsage) << '\n';
  for (const TCliCommandRow &command : kCommands) out << CliText(command.SynopsisId) << '\n';
  out << '\n' << CliText(msg::CliUsageArguments) << '\n';
  for (const TCliArgument &row : kArguments) {
    out << CliText(row.HelpId, {folder}) << '\n';
    if (row.MoreHelpId != 0) out << CliText(row.MoreHelpId) << '\n';
  }
  out << '\n';
  for (const int note : kNotes) out << CliText(note) << '\n';
}

}  // namespace skimbolt::cli
