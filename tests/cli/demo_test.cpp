// skimbolt-cli --demo and --ims, run as a child process against the bundled
// demo web: exactly the identifiers its pages hold, with their networks and
// pages, and nothing of the settings left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "CliProcess.h"
#include "TestFiles.h"

namespace {

namespace fs = std::filesystem;
using skimbolt::testing::CliRun;
using skimbolt::testing::ReadFileBytes;
using skimbolt::testing::RunSkimboltCli;
using skimbolt::testing::ScratchFolder;


struct ImLine {
  std::string Identifier;
  std::string Network;
  std::vector<std::string> Sources;  // ports removed: "http://127.0.0.2/team.html"
};

// The identifier lines of a text: three tab-separated fields whose second is
// a network's scheme word. The demo's sites listen on ports chosen at run
// time: sources are compared without them.
std::vector<ImLine> ImLines(const std::string &text) {
  static const std::set<std::string> kWords = {"msnim", "xmpp", "aim", "skype", "gg", "ymsgr", "icq", "gtalk"};
  static const std::regex kPort(R"(^(http://127\.0\.0\.[0-9]+):[0-9]+/)");
  std::vector<ImLine> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const std::size_t first = line.find('\t');
    const std::size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
    if (second == std::string::npos || line.find('\t', second + 1) != std::string::npos) continue;
    ImLine im{line.substr(0, first), line.substr(first + 1, second - first - 1), {}};
    if (!kWords.count(im.Network)) continue;
    std::string sources = line.substr(second + 1);
    for (std::size_t begin = 0;;) {
      const std::size_t bar = sources.find('|', begin);
      im.Sources.push_back(std::regex_replace(sources.substr(begin, bar - begin), kPort, "$1/"));
      if (bar == std::string::npos) break;
      begin = bar + 1;
    }
    lines.push_back(std::move(im));
  }
  return lines;
}

// What the demo web holds, from its design: each identifier with its network
// and the pages it is on, in the order a breadth-first walk of its site finds
// them. Site a is 127.0.0.2, b 127.0.0.3, c 127.0.0.4.
const std::string kA = "http://127.0.0.2";
const std::string kB = "http://127.0.0.3";
const std::string kC = "http://127.0.0.4";
const std::vector<ImLine> kDemoIdentifiers = {
    // Two pages of one site: one row, two sources.
    {"demo.skyper", "skype", {kA + "/", kA + "/team.html"}},
    // Written with capitals in the page; read in lower case.
    {"demo.person@example.com", "msnim", {kA + "/team.html"}},
    // An AIM link, then an AIM presence image on a page known only from the feed.
    {"harborbuddy", "aim", {kA + "/team.html", kA + "/news/regatta.html"}},
    // On the target of a redirection.
    {"harbor.chat@jabber.example.org", "xmpp", {kA + "/contact/people.html"}},
    // Inside a frame.
    {"harbor_yahoo", "ymsgr", {kA + "/frames/chat.html"}},
    // Behind a meta refresh.
    {"talk.demo@gmail.example", "gtalk", {kA + "/hours/index.html"}},
    // The same number on two networks: two rows.
    {"4815162342", "gg", {kB + "/"}},
    {"4815162342", "icq", {kB + "/"}},
    {"sailing.club", "skype", {kB + "/"}},
    {"club.captain@example.net", "msnim", {kB + "/"}},
    {"777888999", "icq", {kB + "/crew.html"}},
    {"crew_yahoo", "ymsgr", {kB + "/crew.html"}},
    // The third site, found from the second.
    {"555123456", "icq", {kC + "/"}},
    {"traveller@jabber.example.net", "xmpp", {kC + "/"}},
    {"blog_yahoo", "ymsgr", {kC + "/"}},
    {"blog_writer", "ymsgr", {kC + "/about.html"}},
};

using RowKey = std::pair<std::string, std::string>;  // identifier, network

std::map<RowKey, std::vector<std::string>> ByRow(const std::vector<ImLine> &lines) {
  std::map<RowKey, std::vector<std::string>> rows;
  for (const ImLine &line : lines) rows[{line.Identifier, line.Network}] = line.Sources;
  return rows;
}

TEST(DemoWalk, FindsExactlyTheIdentifiersOfTheDemoWeb) {
  ScratchFolder home;
  const CliRun run = RunSkimboltCli({"--demo", "--ims", "-", "--lang", "en"},
                                {{"HOME", home.Path()}, {"XDG_CONFIG_HOME", home.Path()}});
  ASSERT_FALSE(run.TimedOut);
  ASSERT_EQ(run.ExitCode, 0) << run.Err;

  const std::vector<ImLine> found = ImLines(run.Out);
  // One row per identifier and network: none is listed twice.
  EXPECT_EQ(ByRow(found).size(), found.size()) << run.Out;
  const auto expected = ByRow(kDemoIdentifiers);
  const auto actual = ByRow(found);
  for (const auto &[key, sources] : expected) {
    const auto it = actual.find(key);
    if (it == actual.end()) {
      ADD_FAILURE() << "missing " << key.first << " (" << key.second << ")";
      continue;
    }
    EXPECT_EQ(it->second, sources) << key.first << " (" << key.second << ")";
  }
  for (const auto &[key, sources] : actual)
    EXPECT_TRUE(expected.count(key)) << "unexpected " << key.first << " (" << key.second << ")";

  // The black-listed page is never fetched.
  EXPECT_EQ(run.Out.find("blacklisted.donor"), std::string::npos);
  // The end-of-walk report follows the identifier lines.
  std::istringstream lines(run.Out);
  std::size_t imLines = 0;
  bool reportAfter = false;
  for (std::string line; std::getline(lines, line);) {
    if (!ImLines(line).empty()) {
      ++imLines;
      reportAfter = false;
    } else if (!line.empty() && imLines > 0) {
      reportAfter = true;
    }
  }
  EXPECT_TRUE(reportAfter) << run.Out;
  // The user's settings folder is left alone.
  EXPECT_TRUE(fs::is_empty(home.Path()));
}

TEST(DemoWalk, ListsTheIdentifiersWithoutBeingAskedAndLeavesNoTemporaryFolder) {
  ScratchFolder home;
  ScratchFolder temporary;
  const CliRun run = RunSkimboltCli({"--demo"}, {{"HOME", home.Path()},
                                             {"XDG_CONFIG_HOME", home.Path()},
                                             {"TMPDIR", temporary.Path()}});
  ASSERT_FALSE(run.TimedOut);
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(ImLines(run.Out).size(), kDemoIdentifiers.size()) << run.Out;
  EXPECT_TRUE(fs::is_empty(home.Path()));
  EXPECT_TRUE(fs::is_empty(temporary.Path()));
}

TEST(DemoWalk, ImsFileTakesTheLinesAndSettingsAreNotSaved) {
  ScratchFolder folder;
  const fs::path config = fs::path(folder.Path()) / "config";
  const fs::path imsPath = fs::path(folder.Path()) / "ims.txt";
  const CliRun run = RunSkimboltCli({"--demo", "--config", config.string(), "--ims", imsPath.string()});
  ASSERT_FALSE(run.TimedOut);
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_TRUE(ImLines(run.Out).empty()) << run.Out;
  const std::vector<ImLine> lines = ImLines(ReadFileBytes(imsPath));
  EXPECT_EQ(ByRow(lines), ByRow(kDemoIdentifiers));

  // The demo's own settings were for that run only.
  const CliRun options = RunSkimboltCli({"--config", config.string(), "--print-options"});
  ASSERT_EQ(options.ExitCode, 0) << options.Err;
  for (const char *line : {"\nAgentSpeedFactor=2\n", "\nAgentHandleXML=false\n", "\nAgentAdaptativeUse=true\n"})
    EXPECT_NE(options.Out.find(line), std::string::npos) << line;
}

// The feed is the only way to its pages: without "AgentHandleXML" the AIM
// presence image of the regatta page is not reached.
TEST(DemoWalk, UserSettingsComeAfterTheDemoSettings) {
  ScratchFolder folder;
  const CliRun run = RunSkimboltCli({"--demo", "--config", folder.Path(), "--set", "AgentHandleXML=false"});
  ASSERT_FALSE(run.TimedOut);
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  const auto rows = ByRow(ImLines(run.Out));
  const auto it = rows.find({"harborbuddy", "aim"});
  ASSERT_NE(it, rows.end()) << run.Out;
  EXPECT_EQ(it->second, std::vector<std::string>{kA + "/team.html"});
  EXPECT_EQ(rows.size(), kDemoIdentifiers.size());
}

TEST(DemoWalk, BadUsage) {
  ScratchFolder folder;
  struct Case {
    const char *name;
    std::vector<std::string> arguments;
  };
  const std::vector<Case> cases = {
      {"a URL with --demo", {"--demo", "--config", folder.Path(), "http://127.0.0.9/"}},
      {"--ims without its file", {"--demo", "--config", folder.Path(), "--ims"}},
      {"an --ims file that cannot be written",
       {"--demo", "--config", folder.Path(), "--ims", (fs::path(folder.Path()) / "no" / "such" / "ims.txt").string()}},
      {"an unknown option key", {"--demo", "--config", folder.Path(), "--set", "NoSuchKey=1"}},
  };
  for (const Case &c : cases) {
    const CliRun run = RunSkimboltCli(c.arguments);
    EXPECT_FALSE(run.TimedOut) << c.name;
    EXPECT_EQ(run.ExitCode, 2) << c.name << "\n" << run.Err;
    EXPECT_FALSE(run.Err.empty()) << c.name;
    EXPECT_TRUE(ImLines(run.Out).empty()) << c.name;
  }
}

}  // namespace
