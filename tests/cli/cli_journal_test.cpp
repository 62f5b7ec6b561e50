// skimbolt-cli with a walk journal: a walk killed and resumed, a finished
// journal resumed, shards merged, and journals that cannot be used.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CliProcess.h"
#include "LoopbackWeb.h"
#include "TestFiles.h"
#include "journal/JournalDatabase.h"
#include "journal/JournalKeeper.h"

namespace skimbolt {
namespace {

using namespace std::chrono_literals;
using loopback::LoopbackPage;
using loopback::LoopbackSite;
using testing::RunSkimboltCli;

// identifier and network -> the pages it was found on
using TFound = std::map<std::string, std::set<std::string>>;

// A scratch folder holds config and output files. A loopback web counts requests per site, so
// tests can compare how much each CLI run fetched.
class CliJournalTest : public ::testing::Test {
 protected:
  // A site of `pages` pages: the start page links to every other one; each
  // page carries an identifier of its own, and page 10 one that every site
  // shares. `delay` slows every answer down.
  static void BuildSite(LoopbackSite &site, int number, int pages, std::chrono::milliseconds delay,
                        const std::vector<std::string> &links = {}) {
    std::string index;
    // The start page links pages 1 to pages - 1, followed by any extra links passed in.
    for (int p = 1; p < pages; ++p) index += "<a href=\"/p" + std::to_string(p) + ".html\">p</a>\n";
    for (const std::string &link : links) index += "<a href=\"" + link + "\">out</a>\n";
    for (int p = 0; p < pages; ++p) {
      std::string body = p == 0 ? index : "<a href=\"/\">home</a>";
      // Gives each page its own identifier, for example s2p7 for site 2, page 7.
      body += "<a href=\"skype:s" + std::to_string(number) + "p" + std::to_string(p) + "?call\">call</a>";
      // The shared identifier is why 6 sites of 50 pages expect 6 * 50 + 1 = 301 distinct keys.
      // Only sites with more than 10 pages carry it.
      if (p == 10) body += "<a href=\"skype:everyone.here?call\">call</a>";
      LoopbackPage page = LoopbackPage::Html(body);
      // The delay stretches the walk so a kill can land part-way through it.
      page.headerDelay = delay;
      site.SetPage(p == 0 ? "/" : "/p" + std::to_string(p) + ".html", page);
    }
  }

  // Settings shared by every run: config in the scratch folder, English messages, and fixed speed,
  // adaptation and page-limit options.
  std::vector<std::string> Base() const {
    return {"--config", folder_, "--lang", "en", "--set", "AgentSpeedFactor=0", "--set", "AgentAdaptativeUse=false",
            "--set", "WalkerDefaultMaxPage=100"};
  }
  // Takes its list by value and returns the extended copy, so calls nest as With(With(Base(),
  // ...), urls).
  static std::vector<std::string> With(std::vector<std::string> arguments, const std::vector<std::string> &more) {
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
  }
  std::string Path(const std::string &name) const { return folder_ + "/" + name; }

  // Each line is identifier, tab, network, tab, then pages separated by '|'. The key is everything
  // before the second tab: "a\tb\tp1|p2" gives found["a\tb"] = {p1, p2}. A missing file gives an
  // empty map.
  static TFound ReadFound(const std::string &path) {
    TFound found;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
      const std::size_t second = line.find('\t', line.find('\t') + 1);
      std::set<std::string> &pages = found[line.substr(0, second)];
      std::stringstream sources(line.substr(second + 1));
      std::string page;
      while (std::getline(sources, page, '|')) pages.insert(page);
    }
    return found;
  }
  // Sums requests across every site, including sites no command line names.
  std::size_t Requests() {
    std::size_t total = 0;
    for (std::size_t i = 0; i < web_.SiteCount(); ++i) total += web_.Site(i).TotalRequests();
    return total;
  }
  void ClearRecords() {
    for (std::size_t i = 0; i < web_.SiteCount(); ++i) web_.Site(i).ClearRecords();
  }

  // Declared before folder_, so it is constructed first; folder_'s initializer reads its path.
  testing::ScratchFolder scratch_;
  const std::string folder_ = scratch_.Path();
  loopback::LoopbackWeb web_;
};

TEST_F(CliJournalTest, AWalkKilledAndResumedFindsWhatAnUninterruptedWalkFinds) {
  constexpr int kSites = 6;
  constexpr int kPages = 50;
  std::vector<std::string> urls;
  for (int s = 0; s < kSites; ++s) {
    auto &site = web_.AddSite();
    BuildSite(site, s, kPages, 25ms);
    urls.push_back(site.Url("/"));
  }
  const auto whole = RunSkimboltCli(With(With(Base(), {"--ims", Path("whole.txt")}), urls));
  ASSERT_EQ(whole.ExitCode, 0) << whole.Err;
  const TFound expected = ReadFound(Path("whole.txt"));
  // The result file must hold one key per page plus the shared one.
  ASSERT_EQ(expected.size(), static_cast<std::size_t>(kSites * kPages + 1));
  const std::size_t wholeRequests = Requests();

  for (const auto killAfter : {400ms, 1200ms, 2000ms}) {
    SCOPED_TRACE(killAfter.count());
    ClearRecords();
    const std::string journal = Path("walk-" + std::to_string(killAfter.count()) + ".journal");
    testing::TChildOptions options;
    // WhileRunning receives the child's pid. SIGKILL gives the walk no chance to close its journal
    // cleanly.
    options.WhileRunning = [killAfter](pid_t child) {
      std::this_thread::sleep_for(killAfter);
      kill(child, SIGKILL);
    };
    const auto killed =
        testing::RunChild(SKIMBOLT_CLI_PATH, With(With(Base(), {"--journal", journal}), urls), 60s, options);
    // A nonzero exit shows the kill landed before the walk finished.
    ASSERT_NE(killed.ExitCode, 0) << "the walk ended before it was killed";
    const std::size_t killedRequests = Requests();
    ClearRecords();

    const std::string ims = journal + ".ims";
    const auto resumed = RunSkimboltCli(With(Base(), {"--resume", journal, "--ims", ims}));
    ASSERT_EQ(resumed.ExitCode, 0) << resumed.Err;
    EXPECT_EQ(ReadFound(ims), expected);
    // What was walked before the kill is not fetched again, but for the
    // pages in flight and the last batch not yet written.
    EXPECT_LE(killedRequests + Requests(), wholeRequests * 115 / 100)
        << killedRequests << " + " << Requests() << " against " << wholeRequests;
    EXPECT_GT(Requests(), 0u);

    // A finished journal goes on to the same results and fetches nothing.
    ClearRecords();
    const auto again = RunSkimboltCli(With(Base(), {"--resume", journal, "--ims", ims, "--sites", ims + ".sites"}));
    ASSERT_EQ(again.ExitCode, 0) << again.Err;
    // Zero requests: a finished journal needs nothing fetched.
    EXPECT_EQ(Requests(), 0u);
    EXPECT_EQ(ReadFound(ims), expected);
    // The report counts the whole walk.
    EXPECT_NE(again.Out.find(std::to_string(kSites * kPages) + " pages"), std::string::npos) << again.Out;
  }
}

TEST_F(CliJournalTest, ShardsMergedFindWhatOneWalkOfAllTheSitesFinds) {
  constexpr int kSites = 5;
  std::vector<std::string> urls;
  std::vector<LoopbackSite *> given;
  for (int s = 0; s < kSites; ++s) given.push_back(&web_.AddSite());
  // A site that no command line names, found from the given site of its own
  // shard, and links between given sites of other shards.
  auto &found = web_.AddSite();
  BuildSite(found, kSites, 5, 0ms);
  // The found site's shard out of 3. finder is the first given site in that shard, so the found
  // site is reached by a link within its own shard.
  const std::uint32_t foundShard = ShardOfHost(found.Address(), 3);
  int finder = -1;
  for (int s = 0; s < kSites; ++s)
    if (finder < 0 && ShardOfHost(given[static_cast<std::size_t>(s)]->Address(), 3) == foundShard) finder = s;
  for (int s = 0; s < kSites; ++s) {
    // Each given site links to the next one's p3 page, which may lie in another shard.
    std::vector<std::string> links = {given[static_cast<std::size_t>((s + 1) % kSites)]->Url("/p3.html")};
    if (s == finder) links.push_back(found.Url("/"));
    BuildSite(*given[static_cast<std::size_t>(s)], s, 12, 0ms, links);
    urls.push_back(given[static_cast<std::size_t>(s)]->Url("/"));
  }
  // With no same-shard finder, the found site is named directly so it is still walked.
  if (finder < 0) urls.push_back(found.Url("/"));  // no given site shares its shard

  const auto whole = RunSkimboltCli(With(With(Base(), {"--ims", Path("whole.txt")}), urls));
  ASSERT_EQ(whole.ExitCode, 0) << whole.Err;
  const TFound expected = ReadFound(Path("whole.txt"));
  ASSERT_TRUE(expected.count("s" + std::to_string(kSites) + "p1\tskype")) << "the found site was walked";
  ClearRecords();

  std::vector<std::string> journals;
  for (int k = 0; k < 3; ++k) {
    journals.push_back(Path("shard" + std::to_string(k) + ".journal"));
    const auto shard = RunSkimboltCli(
        With(With(Base(), {"--journal", journals.back(), "--shard", std::to_string(k) + "/3"}), urls));
    ASSERT_EQ(shard.ExitCode, 0) << shard.Err;
  }
  // Every host was walked by one shard only.
  for (std::size_t i = 0; i < web_.SiteCount(); ++i) EXPECT_EQ(web_.Site(i).GetCount("/"), 1u) << i;

  const auto merged = RunSkimboltCli(
      With(Base(), {"--merge", journals[0], journals[1], journals[2], "--ims", Path("merged.txt")}));
  ASSERT_EQ(merged.ExitCode, 0) << merged.Err;
  EXPECT_EQ(ReadFound(Path("merged.txt")), expected);
}

TEST_F(CliJournalTest, AJournalThatCannotBeUsedIsToldAndTheWalkGoesOn) {
  auto &site = web_.AddSite();
  BuildSite(site, 0, 5, 0ms);
  const std::string damaged = Path("damaged.journal");
  // 8192 'x' characters give a file that is not a journal.
  std::ofstream(damaged) << std::string(8192, 'x');
  const std::string held = Path("held.journal");
  // A complete walk creates held.journal, so it exists for the lock case.
  ASSERT_EQ(RunSkimboltCli(With(Base(), {"--journal", held, site.Url("/")})).ExitCode, 0);

  struct Case {
    const char *name;
    std::string path;
    std::string words;
  };
  for (const Case &c : {Case{"damaged", damaged, "not a walk journal"}, Case{"locked", held, "locked"},
                        Case{"unwritable", Path("none/walk.journal"), "cannot be created"}}) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TJournalDatabase> holder;
    if (std::string(c.name) == "locked") {
      // An exclusive transaction held by this process makes the child find the journal locked. The
      // holder is released at the end of the iteration.
      holder = std::make_unique<TJournalDatabase>(held, false, 0);
      holder->Exec("BEGIN EXCLUSIVE");
    }
    const auto run = RunSkimboltCli(With(Base(), {"--journal", c.path, "--ims", Path("ims.txt"), site.Url("/")}));
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_NE(run.Err.find(c.words), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("goes on without a journal"), std::string::npos) << run.Err;
    // The walk still finds all 5 page identifiers.
    EXPECT_EQ(ReadFound(Path("ims.txt")).size(), 5u);
  }
  // Nothing to go on from: told, and nothing is walked.
  ClearRecords();
  for (const auto &[path, words] : {std::pair{damaged, "not a walk journal"},
                                    std::pair{Path("missing.journal"), "does not exist"}}) {
    const auto run = RunSkimboltCli(With(Base(), {"--resume", path}));
    // Exit code 2 when there is no journal to resume from.
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_NE(run.Err.find(words), std::string::npos) << run.Err;
  }
  // Neither failed resume fetched anything.
  EXPECT_EQ(site.TotalRequests(), 0u);
  // A walk that goes on from a journal takes no other sites.
  const auto mixed = RunSkimboltCli(With(Base(), {"--resume", held, site.Url("/")}));
  EXPECT_EQ(mixed.ExitCode, 2);
  EXPECT_NE(mixed.Err.find("does not go with"), std::string::npos) << mixed.Err;
}

}  // namespace
}  // namespace skimbolt
