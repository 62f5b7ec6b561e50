#include "CommandTable.h"

#include <ostream>

#include "CliText.h"
#include "DemoCommand.h"
#include "WalkCommand.h"
#include "catalog/MessageCatalog.h"
#include "export/ResultExports.h"
#include "journal/JournalKeeper.h"
#include "platform/SettingsHive.h"

namespace skimbolt::cli {
namespace {

using enum TCliCommand;

constexpr TCliCommands kWalks = Walk | Demo;
constexpr TCliCommands kEvery = Walk | Demo | Settings | Help;
constexpr TCliCommands kWalkOnly = static_cast<TCliCommands>(Walk);

std::optional<TCliParseError> SetUrl(TCliArguments &a, const std::string &value) {
  a.Urls.push_back(value);
  return std::nullopt;
}

std::optional<TCliParseError> SetConfig(TCliArguments &a, const std::string &value) {
  if (value.empty()) return TCliParseError{kCliMsgMissingValue, {"--config"}};
  a.ConfigFolder = value;
  return std::nullopt;
}

std::optional<TCliParseError> SetAssignment(TCliArguments &a, const std::string &value) {
  const std::size_t equals = value.find('=');
  if (equals == std::string::npos || equals == 0) return TCliParseError{kCliMsgBadAssignment, {value}};
  a.Assignments.push_back({value.substr(0, equals), value.substr(equals + 1)});
  return std::nullopt;
}

std::optional<TCliParseError> SetLanguage(TCliArguments &a, const std::string &value) {
  if (value == "en") {
    a.Language = kEnglish;
  } else if (value == "fr") {
    a.Language = kFrench;
  } else {
    return TCliParseError{kWalkMsgBadLanguage, {value}};
  }
  return std::nullopt;
}

std::optional<TCliParseError> SetLog(TCliArguments &a, const std::string &) {
  a.Log = true;
  return std::nullopt;
}

std::optional<TCliParseError> SetSites(TCliArguments &a, const std::string &value) {
  a.SitesFile = value;
  return std::nullopt;
}

std::optional<TCliParseError> SetIms(TCliArguments &a, const std::string &value) {
  a.ImsFile = value;
  return std::nullopt;
}

std::optional<TCliParseError> SetSession(TCliArguments &a, const std::string &value) {
  if (value.empty()) return TCliParseError{kCliMsgMissingValue, {"--session"}};
  a.Sessions.push_back(value);
  return std::nullopt;
}

std::optional<TCliParseError> SetSaveSession(TCliArguments &a, const std::string &value) {
  if (value.empty()) return TCliParseError{kCliMsgMissingValue, {"--save-session"}};
  a.SaveSession = value;
  return std::nullopt;
}

std::optional<TCliParseError> SetNoWalk(TCliArguments &a, const std::string &) {
  a.NoWalk = true;
  return std::nullopt;
}

std::optional<TCliParseError> SetImport(TCliArguments &a, const std::string &value) {
  if (value.empty()) return TCliParseError{kCliMsgMissingValue, {"--import"}};
  a.Imports.push_back(value);
  return std::nullopt;
}

std::optional<TCliParseError> SetExport(TCliArguments &a, const std::string &value) {
  if (value.empty()) return TCliParseError{kCliMsgMissingValue, {"--export"}};
  a.ExportFile = value;
  return std::nullopt;
}

std::optional<TCliParseError> SetReport(TCliArguments &a, const std::string &value) {
  if (value != "ims" && value != "sites") return TCliParseError{kWalkMsgBadReport, {value}};
  a.ExportReport = value;
  return std::nullopt;
}

std::optional<TCliParseError> SetFormat(TCliArguments &a, const std::string &value) {
  if (!ExportFormatByName(value)) return TCliParseError{kWalkMsgBadFormat, {value}};
  a.ExportFormat = value;
  return std::nullopt;
}

// The walk journal: --journal, --resume, --shard, --merge.
constexpr int kJournalMsgUsageJournal = 8860;
constexpr int kJournalMsgUsageResume = 8861;
constexpr int kJournalMsgUsageShard = 8862;
constexpr int kJournalMsgUsageMerge = 8863;
constexpr int kJournalMsgUsageNote = 8864;
constexpr int kJournalMsgBadShard = 8865;  // %s: the value

std::optional<TCliParseError> SetJournal(TCliArguments &a, const std::string &value) {
  if (value.empty()) return TCliParseError{kCliMsgMissingValue, {"--journal"}};
  a.Journal = value;
  return std::nullopt;
}

std::optional<TCliParseError> SetResume(TCliArguments &a, const std::string &value) {
  if (value.empty()) return TCliParseError{kCliMsgMissingValue, {"--resume"}};
  a.Resume = value;
  return std::nullopt;
}

std::optional<TCliParseError> SetShard(TCliArguments &a, const std::string &value) {
  const auto shard = ParseShard(value);
  if (!shard) return TCliParseError{kJournalMsgBadShard, {value}};
  a.ShardIndex = shard->Index;
  a.ShardCount = shard->Count;
  return std::nullopt;
}

std::optional<TCliParseError> SetMerge(TCliArguments &a, const std::string &value) {
  if (value.empty()) return TCliParseError{kCliMsgMissingValue, {"--merge"}};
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
  if (value.empty()) return TCliParseError{kCliMsgMissingValue, {"--proxy-password-file"}};
  a.ProxyPasswordFile = value;
  return std::nullopt;
}

std::optional<TCliParseError> SetHelp(TCliArguments &a, const std::string &) {
  a.Help = true;
  return std::nullopt;
}

// flag, alias, value name, help line(s), commands, selects, what it sets
constexpr TCliArgument kArguments[] = {
    {"", "", "URL...", kWalkMsgUsageUrls, 0, kWalks, false, SetUrl},
    {"--config", "", "DIR", kCliMsgUsageConfig, 0, kEvery, false, SetConfig},
    {"--set", "", "KEY=VALUE", kCliMsgUsageSet, 0, kEvery, false, SetAssignment},
    {"--proxy-password-file", "", "FILE", kCliMsgUsageProxyPasswordFile, 0, kEvery, false, SetProxyPasswordFile},
    {"--lang", "", "en|fr", kWalkMsgUsageLang, 0, kWalks | Help, false, SetLanguage},
    {"--log", "", "", kWalkMsgUsageLog, 0, kWalks, false, SetLog},
    {"--sites", "", "FILE", kWalkMsgUsageSites, 0, kWalks, false, SetSites},
    {"--ims", "", "FILE", kDemoMsgUsageIms, kDemoMsgUsageImsFormat, kWalks, false, SetIms},
    {"--session", "", "FILE", kWalkMsgUsageSession, 0, kWalkOnly, false, SetSession},
    {"--import", "", "FILE", kWalkMsgUsageImport, 0, kWalkOnly, false, SetImport},
    {"--no-walk", "", "", kWalkMsgUsageNoWalk, 0, kWalkOnly, false, SetNoWalk},
    {"--save-session", "", "FILE", kWalkMsgUsageSaveSession, 0, kWalks, false, SetSaveSession},
    {"--export", "", "FILE", kWalkMsgUsageExport, 0, kWalks, false, SetExport},
    {"--report", "", "ims|sites", kWalkMsgUsageReport, 0, kWalks, false, SetReport},
    {"--format", "", "F", kWalkMsgUsageFormat, 0, kWalks, false, SetFormat},
    {"--journal", "", "FILE", kJournalMsgUsageJournal, 0, kWalkOnly, false, SetJournal},
    {"--resume", "", "FILE", kJournalMsgUsageResume, 0, kWalkOnly, false, SetResume},
    {"--shard", "", "K/N", kJournalMsgUsageShard, 0, kWalkOnly, false, SetShard},
    {"--merge", "", "FILE...", kJournalMsgUsageMerge, 0, kWalkOnly, false, SetMerge},
    {"--demo", "", "", kDemoMsgUsageDemo, 0, Demo | Help, true, SetDemo},
    {"--print-options", "", "", kCliMsgUsagePrint, 0, Settings | Help, true, SetPrintOptions},
    {"--help", "-h", "", kCliMsgUsageHelp, 0, kEvery, false, SetHelp},
};

// command, usage line, usage line after a bad command line, fallback rank
constexpr TCliCommandRow kCommands[] = {
    {Walk, kWalkMsgUsageLine, kWalkMsgUsage, 2},
    {Demo, kDemoMsgUsageLine, kWalkMsgUsage, 0},
    {Settings, kCliMsgUsageSettingsLine, 0, 1},
    {Help, kCliMsgUsageHelpLine, 0, 0},
};

// The closing notes of the help.
constexpr int kNotes[] = {kCliMsgUsageValues, kCliMsgUsageProxyPassword, kWalkMsgUsageStop, kJournalMsgUsageNote};

bool IsUrl(const std::string &argument) { return argument.empty() || argument[0] != '-'; }

const TCliArgument &UrlRow() {
  for (const TCliArgument &row : kArguments)
    if (row.Flag.empty()) return row;
  return kArguments[0];
}

// The row of a flag argument ("--config", "--config=DIR", "-h"); null when none.
const TCliArgument *FindRow(std::string_view argument, bool &inlineValue) {
  for (const TCliArgument &row : kArguments) {
    if (row.Flag.empty()) continue;
    for (const std::string_view spelling : {row.Flag, row.Alias}) {
      if (spelling.empty()) continue;
      if (argument == spelling) {
        inlineValue = false;
        return &row;
      }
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

struct TGiven {
  const TCliArgument *Row;
  std::string Text;  // as written (a URL, or the flag)
};

}  // namespace

std::span<const TCliArgument> CliArgumentTable() { return kArguments; }

std::span<const TCliCommandRow> CliCommandTable() { return kCommands; }

const TCliCommandRow &CliCommandRow(TCliCommand command) {
  for (const TCliCommandRow &row : kCommands)
    if (row.Command == command) return row;
  return kCommands[0];
}

TCliParseResult ParseCliArguments(const std::vector<std::string> &arguments) {
  TCliParseResult result;
  TCliArguments &parsed = result.Arguments;
  const auto fail = [&result](TCliParseError error) {
    if (!result.Error) result.Error = std::move(error);
  };
  std::vector<TGiven> given;
  bool onlyUrls = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string &argument = arguments[i];
    if (!onlyUrls && argument == "--") {
      onlyUrls = true;
      continue;
    }
    if (onlyUrls || IsUrl(argument)) {
      const TCliArgument &row = UrlRow();
      if (auto error = row.Apply(parsed, argument)) fail(std::move(*error));
      given.push_back({&row, argument});
      continue;
    }
    bool inlineValue = false;
    const TCliArgument *row = FindRow(argument, inlineValue);
    if (!row) {
      fail({kCliMsgUnknownArgument, {argument}});
      continue;
    }
    std::string value;
    if (inlineValue) {
      value = argument.substr(argument.find('=') + 1);
    } else if (!row->ValueName.empty()) {
      if (i + 1 >= arguments.size()) {
        fail({kCliMsgMissingValue, {std::string(row->Flag)}});
        given.push_back({row, std::string(row->Flag)});
        break;
      }
      value = arguments[++i];
    }
    if (auto error = row->Apply(parsed, value)) fail(std::move(*error));
    given.push_back({row, std::string(row->Flag)});
  }

  if (parsed.Help) {
    parsed.Command = Help;
    result.Error.reset();
    return result;
  }

  // An export names its report; its format comes from --format or from the
  // file's extension. --report and --format belong to an export.
  if (parsed.ExportFile) {
    if (!parsed.ExportReport) fail({kWalkMsgNoReport, {}});
    if (!parsed.ExportFormat && !ExportFormatOfPath(*parsed.ExportFile))
      fail({kWalkMsgUnknownFormat, {*parsed.ExportFile}});
  } else if (parsed.ExportReport || parsed.ExportFormat) {
    fail({kWalkMsgExportAlone, {parsed.ExportReport ? "--report" : "--format"}});
  }

  // The command: chosen by a selecting argument, else the first of the
  // fallback order that every argument belongs to.
  const TGiven *selector = nullptr;
  TCliCommands shared = static_cast<TCliCommands>(0xFF);
  for (const TGiven &g : given) {
    shared &= g.Row->Commands;
    if (!g.Row->Selects) continue;
    if (!selector) {
      selector = &g;
    } else if (selector->Row != g.Row) {
      fail({kCliMsgConflict, {g.Text, selector->Text}});
    }
  }
  TCliCommand chosen = None;
  if (selector) {
    for (const TCliCommandRow &command : kCommands)
      if (command.Command != Help && Has(selector->Row->Commands, command.Command)) chosen = command.Command;
  } else {
    int rank = 0;
    for (const TCliCommandRow &command : kCommands) {
      if (command.FallbackRank > 0 && Has(shared, command.Command) && (rank == 0 || command.FallbackRank < rank)) {
        chosen = command.Command;
        rank = command.FallbackRank;
      }
    }
    // Nothing fits every argument: the first argument's own command.
    if (chosen == None && !given.empty()) {
      for (const TCliCommandRow &command : kCommands)
        if (chosen == None && command.Command != Help && Has(given.front().Row->Commands, command.Command))
          chosen = command.Command;
    }
    if (chosen == None) chosen = Settings;
  }
  parsed.Command = chosen;
  for (const TGiven &g : given) {
    if (Has(g.Row->Commands, chosen)) continue;
    const TGiven *other = selector;
    for (const TGiven &h : given)
      if (!other && Has(h.Row->Commands, chosen)) other = &h;
    fail({kCliMsgConflict, {g.Text, other ? other->Text : std::string()}});
    break;
  }
  return result;
}

void PrintHelp(std::ostream &out) {
  const std::string folder = TSettingsHive::DefaultFolder();
  out << CliText(kCliMsgUsage) << '\n';
  for (const TCliCommandRow &command : kCommands) out << CliText(command.SynopsisId) << '\n';
  out << '\n' << CliText(kCliMsgUsageArguments) << '\n';
  for (const TCliArgument &row : kArguments) {
    out << CliText(row.HelpId, {folder}) << '\n';
    if (row.MoreHelpId != 0) out << CliText(row.MoreHelpId) << '\n';
  }
  out << '\n';
  for (const int note : kNotes) out << CliText(note) << '\n';
}

}  // namespace skimbolt::cli
