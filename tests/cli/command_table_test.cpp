// The command table of skimbolt-cli: parsing, the choice of the command, the
// errors, and the help in both languages, also with other arguments.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CliProcess.h"
#include "CliRun.h"
#include "CommandTable.h"
#include "catalog/CatalogFormat.h"
#include "catalog/MessageCatalog.h"
#include "catalog/MessageIds.h"

namespace skimbolt::cli {
namespace {

// A compact account of what the arguments set, for the case table.
std::string Describe(const TCliArguments &a) {
  // Starts with the command word, then adds each value that is present in a fixed order. The
  // expected strings in the case table must follow that order whatever order the arguments came
  // in. For example {"--demo", "--ims", "f", "--lang", "fr", "--sites=-"} gives "demo lang=1
  // sites=- ims=f demo".
  std::string text;
  switch (a.Command) {
    case TCliCommand::Walk: text = "walk"; break;
    case TCliCommand::Demo: text = "demo"; break;
    case TCliCommand::Settings: text = "settings"; break;
    case TCliCommand::Help: text = "help"; break;
    case TCliCommand::None: text = "none"; break;
  }
  // ConfigFolder, SitesFile and ImsFile are optionals. An empty value such as "--config=" would
  // still show, but the parser reports it as a missing value instead.
  if (a.ConfigFolder) text += " config=" + *a.ConfigFolder;
  for (const auto &assignment : a.Assignments) text += " set=" + assignment.Key + "=" + assignment.Value;
  // A negative Language means no --lang was given. The cases show "en" stored as 0 and "fr" as 1.
  if (a.Language >= 0) text += " lang=" + std::to_string(a.Language);
  if (a.Log) text += " log";
  if (a.SitesFile) text += " sites=" + *a.SitesFile;
  if (a.ImsFile) text += " ims=" + *a.ImsFile;
  if (a.Demo) text += " demo";
  if (a.PrintOptions) text += " print";
  if (!a.Urls.empty()) {
    text += " urls=";
    // Each URL is bracketed, so an empty one is still visible: {"--", "--log", "-x", ""} ends in
    // ",[]".
    for (std::size_t i = 0; i < a.Urls.size(); ++i) text += (i ? "," : "") + ("[" + a.Urls[i] + "]");
  }
  return text;
}

// Brackets every argument so that empty arguments and arguments with spaces can be read in failure
// messages.
std::string Joined(const std::vector<std::string> &arguments) {
  std::string text;
  for (const auto &argument : arguments) text += "[" + argument + "] ";
  return text;
}

TEST(CommandTable, ParsesEachCommandAndItsValues) {
  struct Case {
    std::vector<std::string> arguments;
    std::string expected;
  };
  // Without a selecting flag, any URL makes the command walk and no URL makes it settings. After
  // "--" every argument is a URL. A value-taking flag swallows the next argument even when it
  // looks like a flag.
  const Case cases[] = {
      {{"http://127.0.0.2/"}, "walk urls=[http://127.0.0.2/]"},
      {{"--config", "D", "--set", "A=1", "--set=B=", "--lang=fr", "--log", "--sites", "-", "--ims=x", "u1", "u2"},
       "walk config=D set=A=1 set=B= lang=1 log sites=- ims=x urls=[u1],[u2]"},
      {{"u1", "--lang", "en", "u2"}, "walk lang=0 urls=[u1],[u2]"},
      {{"--", "--log", "-x", ""}, "walk urls=[--log],[-x],[]"},
      {{"--set", "ProxyServer=a=b c", "u"}, "walk set=ProxyServer=a=b c urls=[u]"},
      {{"--log"}, "walk log"},  // the runner then asks for a URL
      {{"--demo"}, "demo demo"},
      {{"--demo", "--ims", "f", "--lang", "fr", "--sites=-"}, "demo lang=1 sites=- ims=f demo"},
      {{"--demo", "u"}, "demo demo urls=[u]"},  // the demo refuses it with its own words
      {{"--print-options", "--config=D"}, "settings config=D print"},
      {{"--set", "A=1"}, "settings set=A=1"},
      {{"--config", "--log"}, "settings config=--log"},  // a value is taken as it comes
      {{}, "settings"},
      {{"--help"}, "help"},
      {{"-h", "u"}, "help urls=[u]"},
      {{"--lang", "fr", "--help"}, "help lang=1"},
      {{"--help", "--lang=en"}, "help lang=0"},
  };
  for (const Case &c : cases) {
    const TCliParseResult result = ParseCliArguments(c.arguments);
    // gtest evaluates the streamed message only when the expectation fails, so Error is
    // dereferenced only when it holds an error.
    EXPECT_FALSE(result.Error) << Joined(c.arguments) << " gave message " << result.Error->MessageId;
    EXPECT_EQ(Describe(result.Arguments), c.expected) << Joined(c.arguments);
  }
}

TEST(CommandTable, TheFirstBadArgumentIsTheErrorAndTheCommandDecidesTheUsageLine) {
  struct Case {
    std::vector<std::string> arguments;
    int message;
    std::vector<std::string> messageArguments;
    TCliCommand command;
  };
  // Parsing goes on past the first fault so the command is still chosen: "--bogus u" reports
  // "--bogus" but selects walk. For a conflict, the first message argument is the refused one and
  // the second is the flag that chose the command.
  const Case cases[] = {
      {{"--bogus"}, msg::CliUnknownArgument, {"--bogus"}, TCliCommand::Settings},
      {{"--bogus", "u"}, msg::CliUnknownArgument, {"--bogus"}, TCliCommand::Walk},
      {{"-"}, msg::CliUnknownArgument, {"-"}, TCliCommand::Settings},
      {{"--log=1", "u"}, msg::CliUnknownArgument, {"--log=1"}, TCliCommand::Walk},
      {{"--help=1"}, msg::CliUnknownArgument, {"--help=1"}, TCliCommand::Settings},
      {{"--bogus", "--lang", "de", "u"}, msg::CliUnknownArgument, {"--bogus"}, TCliCommand::Walk},
      {{"--sites"}, msg::CliMissingValue, {"--sites"}, TCliCommand::Walk},
      {{"--demo", "--ims"}, msg::CliMissingValue, {"--ims"}, TCliCommand::Demo},
      {{"--print-options", "--config"}, msg::CliMissingValue, {"--config"}, TCliCommand::Settings},
      {{"--config=", "--print-options"}, msg::CliMissingValue, {"--config"}, TCliCommand::Settings},
      {{"--print-options", "--set"}, msg::CliMissingValue, {"--set"}, TCliCommand::Settings},
      {{"--set", "=5"}, msg::CliBadAssignment, {"=5"}, TCliCommand::Settings},
      {{"--set", "novalue", "u"}, msg::CliBadAssignment, {"novalue"}, TCliCommand::Walk},
      {{"--lang", "de", "u"}, 8151, {"de"}, TCliCommand::Walk},
      {{"--lang=", "u"}, 8151, {""}, TCliCommand::Walk},
      {{"--print-options", "u"}, msg::CliConflict, {"u", "--print-options"}, TCliCommand::Settings},
      {{"--log", "--print-options"}, msg::CliConflict, {"--log", "--print-options"}, TCliCommand::Settings},
      {{"--lang", "fr", "--print-options"}, msg::CliConflict, {"--lang", "--print-options"}, TCliCommand::Settings},
      {{"--demo", "--print-options"}, msg::CliConflict, {"--print-options", "--demo"}, TCliCommand::Demo},
  };
  for (const Case &c : cases) {
    const TCliParseResult result = ParseCliArguments(c.arguments);
    // ASSERT stops this test at the first case without an error, so the Error dereferences below
    // never see an empty result.
    ASSERT_TRUE(result.Error) << Joined(c.arguments);
    EXPECT_EQ(result.Error->MessageId, c.message) << Joined(c.arguments);
    EXPECT_EQ(result.Error->Arguments, c.messageArguments) << Joined(c.arguments);
    // The command is set even on failure, because it picks which usage line goes with the error.
    EXPECT_EQ(result.Arguments.Command, c.command) << Joined(c.arguments);
  }
}

// The current language is process-wide. It is put back to English before returning, so the next
// caller and the next test start from English.
std::string HelpIn(int language) {
  SetCurrentLanguage(language);
  std::ostringstream out;
  PrintHelp(out);
  SetCurrentLanguage(kEnglish);
  return out.str();
}

// std::getline drops the newline, and a final newline adds no empty last line.
std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(CommandTable, HelpShowsTheWalkFirstThenEveryArgumentInBothLanguages) {
  // For both languages: the usage line comes first, the walk synopsis second, and somewhere in the
  // help are every command's synopsis and every argument's help text.
  for (const int language : {kEnglish, kFrench}) {
    const std::string help = HelpIn(language);
    const auto lines = Lines(help);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], GetCatalogText(msg::CliUsage, language));
    EXPECT_EQ(lines[1], GetCatalogText(CliCommandRow(TCliCommand::Walk).SynopsisId, language));
    for (const TCliCommandRow &command : CliCommandTable())
      EXPECT_NE(help.find(GetCatalogText(command.SynopsisId, language)), std::string::npos) << command.SynopsisId;
    for (const TCliArgument &row : CliArgumentTable()) {
      const std::string line = GetCatalogText(row.HelpId, language);
      // A help text may hold a "%s" filled in at print time, so only the part before it is
      // searched for. With no "%s", find gives npos and substr keeps the whole line.
      EXPECT_NE(help.find(line.substr(0, line.find("%s"))), std::string::npos) << row.Flag;
      if (row.MoreHelpId) {
        EXPECT_NE(help.find(GetCatalogText(row.MoreHelpId, language)), std::string::npos);
      }
    }
  }
  // If the French help were identical to the English help, this would fail.
  EXPECT_NE(HelpIn(kEnglish), HelpIn(kFrench));
}

TEST(CommandTable, HelpWinsOverEveryOtherArgumentInTheLanguageAsked) {
  struct Case {
    std::vector<std::string> arguments;
    int language;
  };
  // --help is honoured even after unknown arguments, bad assignments or conflicting flags, and
  // --lang counts whether it comes before or after it.
  const Case cases[] = {
      {{"--lang", "fr", "--help"}, kFrench},
      {{"--help", "--lang=fr"}, kFrench},
      {{"--lang", "en", "-h"}, kEnglish},
      {{"--lang", "fr", "--bogus", "--help"}, kFrench},
      {{"--lang", "fr", "--print-options", "--demo", "u", "--help"}, kFrench},
      {{"--lang", "fr", "--set", "novalue", "-h"}, kFrench},
  };
  for (const Case &c : cases) {
    std::ostringstream out, err;
    // A help run exits with kExitOk, prints exactly the help of the asked language, and writes
    // nothing to the error stream.
    EXPECT_EQ(RunCli(c.arguments, out, err), kExitOk) << Joined(c.arguments);
    EXPECT_EQ(out.str(), HelpIn(c.language)) << Joined(c.arguments);
    EXPECT_EQ(err.str(), "") << Joined(c.arguments);
  }
  // Running with "--lang fr" may leave French as the current language, so English is set again for
  // the tests that follow.
  SetCurrentLanguage(kEnglish);
}

TEST(CommandTable, FrenchHelpFromTheProgram) {
  // The child runs with an English LANG, so French output can only come from the --lang argument.
  const testing::CliRun run = testing::RunSkimboltCli({"--lang", "fr", "--help"}, {{"LANG", "en_US.UTF-8"}});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  EXPECT_EQ(run.Out, HelpIn(kFrench));
}

TEST(CommandTable, RowsAgreeWithTheirHelpLines) {
  // Collects every flag and alias, so a spelling shared by two rows fails the insert.
  std::set<std::string_view> spellings;
  for (const TCliArgument &row : CliArgumentTable()) {
    ASSERT_NE(row.Apply, nullptr) << row.Flag;
    for (const std::string_view spelling : {row.Flag, row.Alias}) {
      if (!spelling.empty()) {
        EXPECT_TRUE(spellings.insert(spelling).second) << spelling << " twice";
      }
    }
    // The English line shows the flag, its other spelling and its value name.
    std::string shown = "  " + std::string(row.Flag);
    // The alias follows the flag after a comma and a space.
    if (!row.Alias.empty()) shown += ", " + std::string(row.Alias);
    // A row without a flag shows its value name right after the indent, with no space in between.
    if (!row.ValueName.empty()) shown += (row.Flag.empty() ? "" : " ") + std::string(row.ValueName);
    // The trailing space stops a help line whose flag merely begins with the expected spelling
    // from passing.
    EXPECT_TRUE(GetCatalogText(row.HelpId, kEnglish).starts_with(shown + " ")) << GetCatalogText(row.HelpId, kEnglish);
    // A selecting row belongs to one command (and the help).
    if (row.Selects) {
      // Counts the commands other than Help that this row belongs to. Help is left out because
      // every argument may also appear with it.
      int commands = 0;
      for (const TCliCommandRow &command : CliCommandTable())
        commands += command.Command != TCliCommand::Help && Has(row.Commands, command.Command) ? 1 : 0;
      EXPECT_EQ(commands, 1) << row.Flag;
    }
  }
  // Every command needs a non-empty synopsis in both languages, because the help prints all of
  // them.
  for (const TCliCommandRow &command : CliCommandTable()) {
    EXPECT_FALSE(GetCatalogText(command.SynopsisId, kEnglish).empty());
    EXPECT_FALSE(GetCatalogText(command.SynopsisId, kFrench).empty());
  }
}

}  // namespace
}  // namespace skimbolt::cli
