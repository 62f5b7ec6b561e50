// skimbolt-cli walking its sites on the loopback web, as a child process.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CliProcess.h"
#include "LoopbackWeb.h"
#include "TestFiles.h"
#include "catalog/MessageCatalog.h"
#include "text/PlainText.h"

namespace skimbolt {
namespace {

using namespace std::chrono_literals;
using loopback::LoopbackPage;
using testing::ReadFileBytes;
using testing::RunSkimboltCli;

constexpr int kMsgSessionEnd = 3090;  // the end-of-session report, with its task-dialog line breaks

// The end-of-session report as the command line prints it: real line breaks.
std::string EndReport(int sites, int pages, int ims) {
  // The catalog text holds literal backslash-n pairs; these become real line breaks, so "a\\nb"
  // turns into "a", newline, "b", after the counts of sites, pages and IMs have been filled in.
  return ReplaceAllPlain("\\n", "\n", FormatCatalog(GetCatalogText(kMsgSessionEnd), {sites, pages, ims}));
}

// Each test gets its own scratch folder and loopback web; the helpers split output into lines and
// tab-separated fields.
class CliWalkTest : public ::testing::Test {
 protected:
  // Settings folder of its own, no pauses.
  std::vector<std::string> Base() const {
    return {"--config", folder_, "--lang", "en", "--set", "AgentSpeedFactor=0", "--set", "AgentAdaptativeUse=false"};
  }
  // Splits one site row at tabs; getline drops a trailing empty field, so "a\t" yields one field,
  // not two.
  static std::vector<std::string> Fields(const std::string &line) {
    std::vector<std::string> fields;
    std::stringstream stream(line);
    std::string field;
    while (std::getline(stream, field, '\t')) fields.push_back(field);
    return fields;
  }
  // Splits at LF; a last line without LF still counts, and a final LF adds no empty line.
  static std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> lines;
    std::stringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) lines.push_back(line);
    return lines;
  }

  // Must stay declared before folder_, which is initialised from it.
  testing::ScratchFolder scratch_;
  const std::string folder_ = scratch_.Path();
  loopback::LoopbackWeb web_;
};

TEST_F(CliWalkTest, WalksSitesAndWritesTheReportAndTheSiteRows) {
  auto &good = web_.AddSite();
  good.SetPage("/", LoopbackPage::Html("<a href=\"/b.html\">b</a> <a href=\"skype:someone.here?call\">s</a>"));
  good.SetPage("/b.html", LoopbackPage::Html("<a href=\"/\">home</a>"));
  auto &missing = web_.AddSite();  // every page answers 404
  const std::string rows = folder_ + "/rows.txt";
  auto arguments = Base();
  for (const std::string extra : {"--sites", rows.c_str()}) arguments.push_back(extra);
  arguments.push_back(good.Url("/"));
  arguments.push_back(missing.Url("/"));
  const auto run = RunSkimboltCli(arguments);
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  // Three pages: "/" and "/b.html" on the good site plus the failed "/" of the missing site;
  // b.html's link back home is not counted again.
  EXPECT_EQ(run.Out, EndReport(2, 3, 1) + "\n");
  const auto lines = Lines(ReadFileBytes(rows));
  ASSERT_EQ(lines.size(), 2u);
  const auto first = Fields(lines[0]);
  // A site row has ten tab-separated fields; the checks below read the address, the two zero
  // counts, pages as "scanned / total", the IM count, "-" and the progress word.
  ASSERT_EQ(first.size(), 10u) << lines[0];
  EXPECT_EQ(first[0], good.Url("/"));
  EXPECT_EQ(first[1], "0");
  EXPECT_EQ(first[2], "0");
  EXPECT_EQ(first[3], "2 / 2");
  EXPECT_EQ(first[4], "1");
  EXPECT_EQ(first[8], "-");
  EXPECT_EQ(first[9], "terminated");
  const auto second = Fields(lines[1]);
  ASSERT_EQ(second.size(), 10u) << lines[1];
  EXPECT_EQ(second[3], "1 / 1");  // a page whose fetch failed counts as scanned
  EXPECT_EQ(second[9], "inaccessible header");
  EXPECT_EQ(missing.GetCount("/"), 0u);  // no source request after a 404 header
}

// With --log the progress lines go to stdout, and "-" sends the site rows there too, after the
// log.
TEST_F(CliWalkTest, LogPrintsEveryLineAndSitesToStdout) {
  auto &site = web_.AddSite();
  site.SetPage("/", LoopbackPage::Html("no links"));
  auto arguments = Base();
  for (const std::string extra : {"--log", "--sites", "-"}) arguments.push_back(extra);
  arguments.push_back(site.Url("/"));
  const auto run = RunSkimboltCli(arguments);
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  const auto lines = Lines(run.Out);
  // The log's banner is a line of 76 stars.
  const std::string stars(76, '*');
  ASSERT_GE(lines.size(), 9u);
  EXPECT_EQ(lines[0], stars);
  EXPECT_EQ(lines[1], "** EXECUTION BEGIN");
  const std::vector<std::string> expectedLines = {
      "Added page : " + site.Url("/"), "Begin : " + site.Url("/"), site.Url("/") + " : header acquisition",
      site.Url("/") + " : source acquisition", site.Url("/") + " scanned. Found : 0 link(s), 0 page(s), 0 IM(s).",
      "End : " + site.Url("/"), "** EXECUTION END"};
  // Only presence is checked, not position, so other log lines may come between these.
  for (const auto &expected : expectedLines) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected << "\n" << run.Out;
  }
  // The site row is printed last, after the log has ended.
  EXPECT_EQ(Fields(lines.back()).size(), 10u);
  EXPECT_EQ(Fields(lines.back())[9], "terminated");
}

// Each case must exit with 2, write something on stderr and never print a walk summary; the last
// two cases give an option without its value.
TEST_F(CliWalkTest, BadUsageExitsWithTwoAndAMessage) {
  const std::string url = "http://127.0.0.9:9/";
  const std::vector<std::vector<std::string>> cases = {
      {"--lang", "de", url},
      {"--set", "NoSuchOption=1", url},
      {"--set", "ThreadsMax=many", url},
      {"--set", "novalue", url},
      {"--bogus", url},
      {"--sites", "/nonexistent-folder/rows.txt", url},
      {"http://intranet/"},
      {"--log"},
      {"--sites"},
  };
  for (const auto &extra : cases) {
    // Only --config is shared here, so language and options come from each case alone.
    std::vector<std::string> arguments = {"--config", folder_};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    const auto run = RunSkimboltCli(arguments);
    std::string shown;
    for (const auto &a : extra) shown += a + " ";
    EXPECT_EQ(run.ExitCode, 2) << shown;
    EXPECT_FALSE(run.Err.empty()) << shown;
    EXPECT_EQ(run.Out.find("walked"), std::string::npos) << shown;
  }
}

// Runs the program with its outputs in files; returns the child's id.
pid_t Spawn(const std::vector<std::string> &arguments, const std::string &out, const std::string &err) {
  // In the child, stdout and stderr are redirected to files before execv, so the program's output
  // lands in those files.
  const pid_t child = fork();
  if (child == 0) {
    FILE *o = std::freopen(out.c_str(), "w", stdout);
    FILE *e = std::freopen(err.c_str(), "w", stderr);
    (void)o;
    (void)e;
    std::vector<char *> argv;
    // argv needs mutable char pointers that stay alive until execv, so the path and a copy of each
    // argument are kept in local strings.
    std::string path = SKIMBOLT_CLI_PATH;
    argv.push_back(path.data());
    std::vector<std::string> copy = arguments;
    for (auto &argument : copy) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execv(path.c_str(), argv.data());
    // Reached only when execv fails; _exit ends the forked copy of the test process without
    // running its exit handlers.
    _exit(127);
  }
  return child;
}

// Waits at most `limit` for the child; -1 (and the child killed) when it did not end.
int WaitExit(pid_t child, std::chrono::milliseconds limit) {
  // Polls every 20 ms with WNOHANG, so a child that hangs cannot block the test beyond the limit.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    // A normal exit returns its status; death by a signal returns -2.
    if (waitpid(child, &status, WNOHANG) == child) return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
    std::this_thread::sleep_for(20ms);
  }
  // The child is killed and then reaped, so no zombie process is left behind.
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return -1;
}

// Polls every 20 ms until the deadline, then checks once more, so a condition that became true
// during the last sleep still counts.
bool WaitFor(const std::function<bool()> &condition, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(20ms);
  }
  return condition();
}

// The page's header is held back much longer than the waits allow, and the read timeout is longer
// still, so only the interrupt can end the run in time.
TEST_F(CliWalkTest, InterruptStopsTheWalkAndStillWritesEveryOutput) {
  auto &slow = web_.AddSite();
  LoopbackPage page = LoopbackPage::Html("late");
  page.headerDelay = loopback::Millis(20000);
  slow.SetPage("/", page);
  auto arguments = Base();
  for (const std::string extra : {"--set", "AgentReadTimeOut=60000", "--sites", "-"}) arguments.push_back(extra);
  arguments.push_back(slow.Url("/"));
  const std::string out = folder_ + "/out.txt", err = folder_ + "/err.txt";
  const pid_t child = Spawn(arguments, out, err);
  ASSERT_GT(child, 0);
  // SIGINT is sent only after the server has seen the request, so the walk is in the middle of a
  // fetch when it stops.
  ASSERT_TRUE(WaitFor([&] { return slow.RequestCount("/") > 0; }, 10s));
  kill(child, SIGINT);
  const int code = WaitExit(child, 10s);
  EXPECT_EQ(code, 0) << ReadFileBytes(err);
  const auto lines = Lines(ReadFileBytes(out));
  // The output is the end report (one site, one page, no IMs) followed by the site row, which must
  // say "canceled".
  ASSERT_EQ(lines.size(), 4u) << ReadFileBytes(out);
  EXPECT_EQ(lines[0], Lines(EndReport(1, 1, 0))[0]);
  EXPECT_EQ(Fields(lines[3])[9], "canceled");
}

TEST_F(CliWalkTest, ASecondInterruptQuitsAtOnce) {
  auto &slow = web_.AddSite();
  LoopbackPage page = LoopbackPage::Html("late");
  page.headerDelay = loopback::Millis(20000);
  slow.SetPage("/", page);
  auto arguments = Base();
  // The walker ignores the stop request for as long as the forced end lets it.
  for (const std::string extra : {"--set", "AgentReadTimeOut=60000"}) arguments.push_back(extra);
  arguments.push_back(slow.Url("/"));
  const std::string out = folder_ + "/out.txt", err = folder_ + "/err.txt";
  const pid_t child = Spawn(arguments, out, err);
  ASSERT_GT(child, 0);
  ASSERT_TRUE(WaitFor([&] { return slow.RequestCount("/") > 0; }, 10s));
  // Two interrupts are sent back to back, without waiting for the first to take effect.
  kill(child, SIGINT);
  kill(child, SIGINT);
  const int code = WaitExit(child, 10s);
  // Either the first stop already ended the walk, or the second quit at once.
  EXPECT_TRUE(code == 0 || code == 130) << code;
}

}  // namespace
}  // namespace skimbolt
