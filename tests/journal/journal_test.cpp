// The walk journal file, its faults, the site options it keeps, shards, and
// a session restored from a journal through the engine.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <tuple>
#include <string>
#include <vector>

#include "../config/OptionsTestSupport.h"
#include "analysis/im/ImResults.h"
#include "config/Options.h"
#include "crawl/SiteItem.h"
#include "crawl/SiteList.h"
#include "crawl/SiteWalkerCapabilities.h"
#include "engine/Engine.h"
#include "journal/JournalDatabase.h"
#include "journal/JournalFile.h"
#include "journal/JournalFolder.h"
#include "journal/JournalKeeper.h"
#include "journal/JournalSiteOptions.h"
#include "journal/JournalTexts.h"

namespace skimbolt {
namespace {

using namespace std::chrono_literals;

TJournalSite SiteRow(const std::string &url, TSiteState state, std::int32_t scanned) {
  TJournalSite site;
  site.Url = url;
  site.Level = 1;
  site.State = state;
  site.StatusDetail = "detail";
  site.Counters.PagesScanned = scanned;
  site.Counters.ItemsFound = 2;
  site.Options = "WalkerDefaultMaxPage=7\n";
  return site;
}

TEST(JournalFile, ReadsBackSitesPagesAndFindingsInOrder) {
  testing::ScratchFolder folder;
  const std::string path = folder.Path() + "/walk.journal";
  const std::string a = "http://a.example/", b = "http://b.example/";
  {
    TJournalFile journal(path, true);
    journal.SiteChanged(SiteRow(a, ssWalking, 1));
    journal.SiteChanged(SiteRow(b, ssQueued, 0));
    journal.PageQueued(a, a);
    journal.PageQueued(a, a + "x.html");
    journal.PageQueued(a, a + "y.html");
    journal.PageDone(a, a, {{"Someone", a, TImNetwork::Skype}, {"other", a, TImNetwork::Icq}});
    journal.PageDone(a, a + "y.html", {{"someone", a + "y.html", TImNetwork::Skype}});
    journal.SiteChanged(SiteRow(a, ssTerminated, 2));  // the row is brought up to date, not repeated
    ASSERT_TRUE(journal.Flush());
  }
  const TJournalContent content = TJournalFile::Read(path);
  EXPECT_FALSE(content.Ended);
  ASSERT_EQ(content.Sites.size(), 2u);
  TJournalSite expectedA = SiteRow(a, ssTerminated, 2);
  expectedA.Done = {a, a + "y.html"};
  expectedA.Queued = {a + "x.html"};
  EXPECT_EQ(content.Sites[0], expectedA);
  EXPECT_EQ(content.Sites[1], SiteRow(b, ssQueued, 0));
  ASSERT_EQ(content.Findings.size(), 3u);
  // Identifiers are kept lowered, as the results keep them.
  EXPECT_EQ(content.Findings[0].Identifier, "someone");
  EXPECT_EQ(content.Findings[1].Network, TImNetwork::Icq);
  EXPECT_EQ(content.Findings[2].PageUrl, a + "y.html");

  // A fresh journal over it starts empty; one that goes on keeps it. The
  // flag alone reads the same as the whole journal.
  EXPECT_FALSE(TJournalFile::ReadEnded(path));
  {
    TJournalFile goingOn(path, false);
    goingOn.MarkEnded(true);
  }
  EXPECT_TRUE(TJournalFile::Read(path).Ended);
  EXPECT_TRUE(TJournalFile::ReadEnded(path));
  EXPECT_EQ(TJournalFile::Read(path).Sites.size(), 2u);
  { TJournalFile fresh(path, true); }
  const TJournalContent emptied = TJournalFile::Read(path);
  EXPECT_TRUE(emptied.Sites.empty());
  EXPECT_TRUE(emptied.Findings.empty());
}

TEST(JournalFile, FaultsAreToldAndStopTheWritingOnly) {
  testing::ScratchFolder folder;
  const std::string damaged = folder.Path() + "/damaged.journal";
  std::ofstream(damaged) << std::string(8192, 'x');
  const std::string held = folder.Path() + "/held.journal";
  { TJournalFile make(held, true); }

  struct Case {
    const char *name;
    std::string path;
    TJournalFault fault;
  };
  for (const Case &c : {Case{"damaged", damaged, TJournalFault::Damaged},
                        Case{"missing", folder.Path() + "/none/missing.journal", TJournalFault::Unwritable}}) {
    try {
      TJournalFile journal(c.path, true);
      ADD_FAILURE() << c.name << " opened";
    } catch (const EJournalDb &error) {
      EXPECT_EQ(error.Fault(), c.fault) << c.name;
    }
  }
  // Reading: a missing file and a damaged one are told apart.
  for (const auto &[path, fault] : {std::pair{folder.Path() + "/missing.journal", TJournalFault::Missing},
                                    std::pair{damaged, TJournalFault::Damaged}}) {
    try {
      TJournalFile::Read(path);
      ADD_FAILURE() << path << " read";
    } catch (const EJournalDb &error) {
      EXPECT_EQ(error.Fault(), fault) << path;
    }
  }

  // Another connection holds the file: the lock is waited for a while, then told.
  {
    TJournalDatabase other(held, false, 0);
    other.Exec("BEGIN EXCLUSIVE");
    TJournalLimits limits;
    limits.BusyWait = 100ms;
    try {
      TJournalFile journal(held, true, limits);
      ADD_FAILURE() << "locked journal opened";
    } catch (const EJournalDb &error) {
      EXPECT_EQ(error.Fault(), TJournalFault::Locked);
    }
    other.Exec("ROLLBACK");
  }

  // A full disk: the journal stops at its limit, keeps the fault and drops
  // what comes afterwards without holding the caller up.
  TJournalLimits small;
  small.MaxPages = 40;
  TJournalFile journal(folder.Path() + "/full.journal", true, small);
  const std::string site = "http://full.example/";
  journal.SiteChanged(SiteRow(site, ssWalking, 0));
  const std::string padding(300, 'p');
  for (int i = 0; i < 2000 && journal.Fault() == TJournalFault::None; ++i) {
    journal.PageQueued(site, site + padding + std::to_string(i));
    if (i % 100 == 99) journal.Flush();
  }
  EXPECT_FALSE(journal.Flush());
  EXPECT_EQ(journal.Fault(), TJournalFault::Full);
  const auto before = std::chrono::steady_clock::now();
  for (int i = 0; i < 1000; ++i) journal.PageQueued(site, site + std::to_string(i));
  EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);

  // Each fault has its own words, within the walk's message.
  std::set<std::string> words;
  for (const TJournalFault fault : {TJournalFault::Full, TJournalFault::Locked, TJournalFault::Damaged,
                                    TJournalFault::Unwritable, TJournalFault::Missing}) {
    words.insert(JournalFaultWords(fault));
    EXPECT_NE(JournalFaultText("j.db", fault).find(JournalFaultWords(fault)), std::string::npos);
  }
  EXPECT_EQ(words.size(), 5u);
}

TEST(JournalSiteOptions, KeepTheSiteOwnFieldsOnly) {
  const auto options = TOptions::CreateDefaults(testing::FixedMachine());
  auto original = CreateCapabilities(*options);
  original->WalkerDefaultMaxPage = 77;
  original->AgentMaxRedirects = 3;
  original->AcceptedTypes = "line\\one\nline two";
  original->AgentFurtiveMode = !original->AgentFurtiveMode;  // live: read again at every walk
  const std::string text = SiteOptionsText(*original);
  auto restored = CreateCapabilities(*options);
  ApplySiteOptionsText(text + "Unknown=1\nWalkerDefaultMaxSite=not a number\n", *restored);
  EXPECT_EQ(restored->WalkerDefaultMaxPage, 77);
  EXPECT_EQ(restored->AgentMaxRedirects, 3);
  EXPECT_EQ(restored->AcceptedTypes, original->AcceptedTypes);
  EXPECT_EQ(restored->WalkerDefaultMaxSite, original->WalkerDefaultMaxSite);
  EXPECT_NE(restored->AgentFurtiveMode, original->AgentFurtiveMode);
}

TEST(Shards, ParseAndSplitEveryHostIntoExactlyOneShard) {
  struct Case {
    const char *text;
    bool valid;
  };
  for (const Case &c : {Case{"0/3", true}, Case{"2/3", true}, Case{"0/1", true}, Case{"3/3", false},
                        Case{"1/0", false}, Case{"-1/3", false}, Case{"1", false}, Case{"a/3", false},
                        Case{"1/3x", false}, Case{"0/10001", false}}) {
    EXPECT_EQ(ParseShard(c.text).has_value(), c.valid) << c.text;
  }
  EXPECT_EQ(*ParseShard("2/5"), (TShard{2, 5}));

  const auto options = TOptions::CreateDefaults(testing::FixedMachine());
  std::map<std::uint32_t, int> perShard;
  for (int i = 0; i < 60; ++i) {
    const std::string host = "host" + std::to_string(i) + ".example";
    const std::uint32_t shard = ShardOfHost(host, 3);
    ASSERT_LT(shard, 3u);
    EXPECT_EQ(ShardOfHost("HOST" + std::to_string(i) + ".Example", 3), shard);  // case ignored
    ++perShard[shard];
    // The keeper of each shard takes the host's sites in its shard only.
    TProgram program;
    struct TNoAdder : ISiteAdder {
      bool AddSite(bool, bool, bool, std::ptrdiff_t, std::uint8_t, const TSiteWalkerCapabilities &,
                   std::string_view) override {
        return true;
      }
      bool AddRedirectedSite(std::uint8_t, const TSiteWalkerCapabilities &, std::string_view, std::int32_t) override {
        return true;
      }
    } adder;
    int taking = 0;
    for (std::uint32_t k = 0; k < 3; ++k) {
      TJournalKeeper keeper(program, adder);
      keeper.SetShard({k, 3});
      const auto capabilities = CreateCapabilities(*options);
      if (keeper.AddSite(false, false, false, -1, 0, *capabilities, "http://" + host + ":8080/page.html")) ++taking;
    }
    EXPECT_EQ(taking, 1) << host;
  }
  for (std::uint32_t k = 0; k < 3; ++k) EXPECT_GT(perShard[k], 5) << k;
}

// Through the engine: a journal written from the session, read back into a
// new session with the frontier of the unfinished site.
TEST(JournalKeeper, RestoresSitesResultsAndTheUnfinishedFrontier) {
  testing::ScratchFolder folder;
  const std::string path = folder.Path() + "/walk.journal";
  const std::string done = "http://done.example/", going = "http://going.example/";
  {
    TJournalFile journal(path, true);
    journal.SiteChanged(SiteRow(done, ssTerminated, 3));
    journal.SiteChanged(SiteRow(going, ssWalking, 1));
    journal.PageQueued(going, going);
    journal.PageQueued(going, going + "a.html");
    journal.PageDone(going, going, {{"someone", going, TImNetwork::Skype}});
    journal.PageDone(done, done, {{"someone", done, TImNetwork::Skype}, {"else", done, TImNetwork::Aim}});
  }
  TEngineSetup setup;
  setup.Settings = TEngineSettings::Defaults;
  TEngine engine(std::move(setup));
  const TJournalContent content = TJournalFile::Read(path);
  EXPECT_EQ(engine.Journal().Restore(content, true), 1u);
  // Restoring the same journal again adds no site and no finding.
  const std::string sourcesBefore = engine.ImResults().Row(0).Sources;
  EXPECT_EQ(engine.Journal().Restore(content, true), 0u);
  EXPECT_EQ(engine.ImResults().Row(0).Sources, sourcesBefore);

  const TSiteList &sites = engine.Sites();
  ASSERT_EQ(sites.Count(), 2u);
  EXPECT_EQ(sites.Item(0).State, ssTerminated);
  EXPECT_EQ(sites.Item(0).PagesScanned, 3);
  EXPECT_EQ(sites.Item(0).Capabilities->WalkerDefaultMaxPage, 7);
  EXPECT_EQ(sites.Item(1).State, ssQueued);
  EXPECT_EQ(sites.Item(1).ItemsFound, 2);
  ASSERT_TRUE(sites.Item(1).Resume);
  EXPECT_EQ(sites.Item(1).Resume->Done, std::vector<std::string>{going});
  EXPECT_EQ(sites.Item(1).Resume->Queued, std::vector<std::string>{going + "a.html"});
  EXPECT_EQ(sites.Item(0).Resume, nullptr);

  const TImResults &ims = engine.ImResults();
  ASSERT_EQ(ims.Count(), 2u);
  const auto someone = ims.Find("someone", TImNetwork::Skype);
  ASSERT_GE(someone, 0);
  EXPECT_NE(ims.Row(static_cast<std::size_t>(someone)).Sources.find(going), std::string::npos);
  EXPECT_NE(ims.Row(static_cast<std::size_t>(someone)).Sources.find(done), std::string::npos);
}

// The desktop program's folder: the newest walk that did not end is offered;
// ended walks go by age, then by count, the oldest first.
TEST(JournalFolder, OffersTheUnendedWalkAndPrunesEndedOnes) {
  namespace fs = std::filesystem;
  testing::ScratchFolder scratch;
  const TJournalFolder folder(scratch.Path() + "/state/Skimbolt");
  EXPECT_FALSE(folder.UnendedJournal().has_value());  // no folder yet
  const auto now = fs::file_time_type::clock::now();
  // name -> (ended, age in days)
  const std::vector<std::tuple<std::string, bool, int>> journals = {
      {"walk-a.db", true, 40}, {"walk-b.db", true, 10}, {"walk-c.db", false, 50},
      {"walk-d.db", true, 5},  {"walk-e.db", true, 1},  {"walk-f.db", true, 0}};
  fs::create_directories(folder.Folder());
  for (const auto &[name, ended, days] : journals) {
    const std::string path = folder.Folder() + "/" + name;
    {
      TJournalFile journal(path, true);
      journal.MarkEnded(ended);
    }
    fs::last_write_time(path, now - std::chrono::hours(24 * days));
  }
  std::ofstream(folder.Folder() + "/notes.db") << "not a journal of ours";
  EXPECT_EQ(folder.UnendedJournal(), folder.Folder() + "/walk-c.db");

  // Older than 30 days: a; then beyond three ended ones: b (d, e and f stay;
  // f is the journal in use and would stay anyway).
  EXPECT_EQ(folder.Prune(std::chrono::hours(24 * 30), 3, folder.Folder() + "/walk-f.db"), 2u);
  std::set<std::string> left;
  for (const auto &entry : fs::directory_iterator(folder.Folder())) left.insert(entry.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"walk-c.db", "walk-d.db", "walk-e.db", "walk-f.db", "notes.db"}));

  // A declined offer is not made again.
  EXPECT_TRUE(TJournalFolder::MarkEnded(folder.Folder() + "/walk-c.db"));
  EXPECT_FALSE(folder.UnendedJournal().has_value());
  const std::string next = folder.NewJournalPath();
  EXPECT_TRUE(next.starts_with(folder.Folder() + "/walk-"));
  EXPECT_FALSE(fs::exists(next));
}

}  // namespace
}  // namespace skimbolt
