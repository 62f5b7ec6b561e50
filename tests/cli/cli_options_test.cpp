// skimbolt-cli's option commands, run as a child process.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../config/OptionsTestSupport.h"
#include "CliProcess.h"
#include "TestFiles.h"
#include "catalog/MessageCatalog.h"
#include "catalog/MessageIds.h"
#include "config/OptionDefinitions.h"
#include "config/OptionValueText.h"
#include "config/Options.h"
#include "platform/SettingsHive.h"

namespace skimbolt {
namespace {

using testing::CliRun;
using testing::ReadFileBytes;
using testing::RunSkimboltCli;
using testing::ScratchFolder;

// Splits on '\n'. A final newline adds no empty line.
std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Splits at the first '=', so a value may itself contain '=', as in ProxyServer=a=b c. Lines
// without '=' are ignored.
std::map<std::string, std::string> PrintedOptions(const CliRun &run) {
  std::map<std::string, std::string> values;
  for (const std::string &line : Lines(run.Out)) {
    const auto equals = line.find('=');
    if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return values;
}

// Expected messages come from the catalog itself, so the tests follow its wording in either
// language.
std::string Text(int id, std::initializer_list<CatalogArg> args, int language = kEnglish) {
  return FormatCatalog(GetCatalogText(id, language), args);
}

class Cli : public ::testing::Test {
 protected:
  // Puts --config and the scratch folder first, so each run reads and writes only that folder.
  std::vector<std::string> With(std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), {"--config", folder_.Path()});
    return arguments;
  }
  std::string HiveFile() const { return folder_.Path() + "/" + std::string(TSettingsHive::kFileName); }

  ScratchFolder folder_;
};

TEST_F(Cli, PrintsEveryOptionInStoreOrder) {
  const CliRun run = RunSkimboltCli(With({"--print-options"}));
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  const std::vector<std::string> lines = Lines(run.Out);
  const auto definitions = OptionDefinitions();
  // One line per definition, in the same order as OptionDefinitions.
  ASSERT_EQ(lines.size(), definitions.size());
  for (std::size_t i = 0; i < definitions.size(); ++i) {
    const std::string prefix = std::string(definitions[i].Name) + "=";
    ASSERT_TRUE(lines[i].starts_with(prefix)) << lines[i];
    // Computed defaults depend on the machine and are checked separately below.
    if (definitions[i].Computed == TComputedDefault::None) {
      EXPECT_EQ(lines[i].substr(prefix.size()), OptionValueText(definitions[i].Default)) << lines[i];
    }
  }
  // Computed defaults of this machine.
  const auto printed = PrintedOptions(run);
  // FavoriteDir defaults to the program's folder with a trailing slash.
  EXPECT_EQ(printed.at("FavoriteDir"), std::filesystem::path(SKIMBOLT_CLI_PATH).parent_path().string() + "/");
  // RunSkimboltCli removes the locale variables, so the language setting comes out as 0.
  EXPECT_EQ(printed.at("Language"), "0");
  // Loading wrote the settings file.
  EXPECT_TRUE(std::filesystem::exists(HiveFile()));
}

TEST_F(Cli, SetChangesTheRunOnlyAndIsNeverSaved) {
  ASSERT_EQ(RunSkimboltCli(With({"--print-options"})).ExitCode, 0);
  // Snapshot taken after the first run has written the settings file.
  const std::string before = ReadFileBytes(HiveFile());
  struct Case {
    std::string assignment, key, printed;
  };
  // Names match regardless of case. Booleans accept TRUE, False, 1 and 0 and print in lower case,
  // and numbers accept "+40" and "-0". The value is everything after the first '=', spaces
  // included, and may be empty.
  const Case cases[] = {
      {"ProxyUse=TRUE", "ProxyUse", "true"},        {"proxyuse=1", "ProxyUse", "true"},
      {"ExtendedErrors=False", "ExtendedErrors", "false"}, {"ExtendedErrors=0", "ExtendedErrors", "false"},
      {"ThreadsMax=+40", "ThreadsMax", "40"},       {"ProxyPort=65535", "ProxyPort", "65535"},
      {"AgentRetry=100", "AgentRetry", "100"},      {"LoggingVerbose=-0", "LoggingVerbose", "0"},
      {"ProxyServer=a=b c", "ProxyServer", "a=b c"}, {"ProxyPassword=", "ProxyPassword", ""},
  };
  for (const Case &c : cases) {
    const CliRun run = RunSkimboltCli(With({"--set", c.assignment, "--print-options"}));
    ASSERT_EQ(run.ExitCode, 0) << c.assignment << ": " << run.Err;
    EXPECT_EQ(PrintedOptions(run).at(c.key), c.printed) << c.assignment;
  }
  // Repeated --set: each applies, the last one wins.
  const CliRun repeated =
      RunSkimboltCli(With({"--set", "ThreadsMax=3", "--set=AgentRetry=8", "--set", "ThreadsMax=4", "--print-options"}));
  ASSERT_EQ(repeated.ExitCode, 0) << repeated.Err;
  EXPECT_EQ(PrintedOptions(repeated).at("ThreadsMax"), "4");
  EXPECT_EQ(PrintedOptions(repeated).at("AgentRetry"), "8");

  // The settings file is byte-for-byte unchanged, so no --set value was written.
  EXPECT_EQ(ReadFileBytes(HiveFile()), before);
  const CliRun plain = RunSkimboltCli(With({"--print-options"}));
  // A plain run prints 25, unaffected by the --set runs above.
  EXPECT_EQ(PrintedOptions(plain).at("ThreadsMax"), "25");
}

TEST_F(Cli, ErrorsAreToldOnStandardErrorWithExitCodeTwo) {
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  // By input: an unknown name, bad boolean text, a number that does not parse or exceeds the int
  // range, a value outside the accepted range, an assignment without '=', an option missing its
  // value, an unknown argument, and no command at all.
  const Case cases[] = {
      {{"--set", "AgentRetries=3", "--print-options"}, Text(8113, {"AgentRetries"})},
      {{"--set", "ProxyUse=yes", "--print-options"}, Text(8114, {"ProxyUse", "yes"})},
      {{"--set", "proxyuse=", "--print-options"}, Text(8114, {"ProxyUse", ""})},
      {{"--set", "ProxyPort=2147483648"}, Text(8115, {"ProxyPort", "2147483648"})},
      {{"--set", "ProxyPort=12x"}, Text(8115, {"ProxyPort", "12x"})},
      {{"--set", "ThreadsMax=0", "--print-options"},
       Text(8117, {"ThreadsMax cannot be 0: it accepts 1 to 1000."})},
      {{"--set", "AgentRetry=-1", "--print-options"}, Text(8117, {"AgentRetry cannot be -1: it accepts 0 to 100."})},
      {{"--set", "ProxyPort= 12"}, Text(8115, {"ProxyPort", " 12"})},
      {{"--set", "ProxyPort"}, Text(8112, {"ProxyPort"})},
      {{"--set", "=5"}, Text(8112, {"=5"})},
      {{"--print-options", "--set"}, Text(8111, {"--set"})},
      {{"--print-options", "--verbose"}, Text(8110, {"--verbose"})},
      {{"--print-options", "--config"}, Text(8111, {"--config"})},
      {{}, Text(8116, {})},
  };
  for (const Case &c : cases) {
    const CliRun run = RunSkimboltCli(With(c.arguments));
    EXPECT_EQ(run.ExitCode, 2) << c.message;
    // Standard error holds exactly the message and a newline. Standard output stays empty even
    // when --print-options follows the error.
    EXPECT_EQ(run.Err, c.message + "\n");
    EXPECT_EQ(run.Out, "") << c.message;
  }
}

TEST_F(Cli, MessagesFollowTheLocaleThenTheLanguageSetting) {
  // No settings yet: a French locale gives the French default and French texts.
  const CliRun french = RunSkimboltCli(With({"--set", "Nope=1"}), {{"LANG", "fr_FR.UTF-8"}});
  EXPECT_EQ(french.ExitCode, 2);
  EXPECT_EQ(french.Err, Text(8113, {"Nope"}, kFrench) + "\n");
  // LC_ALL is consulted before LANG, and a fr_BE locale counts as French.
  const CliRun badArgument = RunSkimboltCli({"--bogus"}, {{"LC_ALL", "fr_BE"}, {"LANG", "en_US"}});
  EXPECT_EQ(badArgument.Err, Text(8110, {"--bogus"}, kFrench) + "\n");
  // The stored setting (written French by the first run) now decides, whatever the locale.
  const CliRun stored = RunSkimboltCli(With({"--set", "Nope=1"}), {{"LANG", "en_US.UTF-8"}});
  EXPECT_EQ(stored.Err, Text(8113, {"Nope"}, kFrench) + "\n");
}

TEST_F(Cli, HelpPrintsTheUsageAndTouchesNoSettings) {
  const CliRun run = RunSkimboltCli(With({"--help"}));
  EXPECT_EQ(run.ExitCode, 0);
  const std::vector<std::string> lines = Lines(run.Out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), Text(8100, {}));
  // Text 8101 is formatted with the default settings folder.
  EXPECT_NE(run.Out.find(Text(8101, {TSettingsHive::DefaultFolder()})), std::string::npos);
  // Every command of the runner is described: the walk and its outputs, and the demo.
  for (int id : {8157, 8158, 8159, 8160, 8161, 8162, 8607, 8600, 8601})
    EXPECT_NE(run.Out.find(Text(id, {})), std::string::npos) << id;
  // --help ran with --config yet created no settings file.
  EXPECT_FALSE(std::filesystem::exists(HiveFile()));
}

TEST_F(Cli, DamagedSettingsFileIsReportedAndDefaultsAreUsed) {
  { std::ofstream(HiveFile()) << "garbage\n"; }
  const CliRun run = RunSkimboltCli(With({"--print-options"}));
  EXPECT_EQ(run.ExitCode, 0);
  // 8080 is what the run reports once the damaged file is passed over for defaults.
  EXPECT_EQ(PrintedOptions(run).at("ProxyPort"), "8080");
  const std::string damaged = GetCatalogText(msg::HiveDamaged);
  // Only the part before %s is searched, since the rest holds the report's path.
  const std::string lead = damaged.substr(0, damaged.find("%s"));
  EXPECT_NE(run.Err.find(lead), std::string::npos) << run.Err;
  bool setAside = false;
  for (const auto &entry : std::filesystem::directory_iterator(folder_.Path()))
    setAside = setAside || entry.path().filename().string().find(".damaged-") != std::string::npos;
  EXPECT_TRUE(setAside);
}

}  // namespace
}  // namespace skimbolt
