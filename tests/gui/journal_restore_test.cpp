// The desktop program after a walk that did not end: the restore is offered
// at start-up, the restored session walks on, and a declined offer is not
// made again.
#include <gtest/gtest.h>
#include <signal.h>

#include <QTemporaryDir>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "adapters/GuiEngine.h"
#include "analysis/im/ImResults.h"
#include "catalog/MessageCatalog.h"
#include "ChildProcess.h"
#include "config/Options.h"
#include "crawl/CrawlDriver.h"
#include "crawl/SiteList.h"
#include "engine/Engine.h"
#include "GuiTestEnvironment.h"
#include "journal/JournalFile.h"
#include "journal/JournalFolder.h"
#include "LoopbackWeb.h"
#include "MainWindowFixture.h"
#include "ModalScript.h"
#include "window/ActionTable.h"
#include "window/MainWindow.h"

using namespace skimbolt;
using namespace skimbolt::gui;
using skimbolt::guitest::Click;
using skimbolt::guitest::TModalScript;
using skimbolt::guitest::WaitFor;

namespace {

using namespace std::chrono_literals;

// Forty pages, each carrying one distinct identifier, so a finished walk yields exactly kPages
// identifiers and a walk cut short yields fewer.
constexpr int kPages = 40;

// A slow site: the start page links to every page, each page has an identifier.
void BuildSite(loopback::LoopbackSite &site) {
  std::string index;
  // Links start at page 1 because page 0 is the start page itself, which is never linked back to.
  for (int p = 1; p < kPages; ++p) index += "<a href=\"/p" + std::to_string(p) + "\">p</a>";
  for (int p = 0; p < kPages; ++p) {
    // Only page 0 carries the index of links, and every page carries its own skype identifier,
    // e.g. page 3 gives "person3".
    auto page = loopback::LoopbackPage::Html((p == 0 ? index : std::string()) + "<a href=\"skype:person" +
                                             std::to_string(p) + "?call\">c</a>");
    // The 30 ms delay on each answer slows the walk, so the kill at 1.2 s can land before it ends;
    // the ExitCode check below fails if it does not.
    page.headerDelay = 30ms;
    site.SetPage(p == 0 ? "/" : "/p" + std::to_string(p), page);
  }
}

TEST(JournalRestore, AWalkKilledIsOfferedAtStartAndWalksOnWhenRestored) {
  SetCurrentLanguage(kEnglish);
  loopback::LoopbackWeb web;
  auto &site = web.AddSite();
  BuildSite(site);
  QTemporaryDir settings;
  const TJournalFolder journals(DefaultJournalFolder());
  // Clearing the journal folder first leaves the child's journal as the only one, so
  // UnendedJournal can be compared with path.
  std::filesystem::remove_all(journals.Folder());
  const std::string path = journals.NewJournalPath();
  ASSERT_FALSE(path.empty());

  // A walk of the engine killed half-way leaves its journal open.
  skimbolt::testing::TChildOptions options;
  // Called while the child runs: SIGKILL ends the walk without closing its journal, which gives
  // the non-zero exit code checked below.
  options.WhileRunning = [](pid_t child) {
    std::this_thread::sleep_for(1200ms);
    kill(child, SIGKILL);
  };
  const auto killed = skimbolt::testing::RunChild(
      SKIMBOLT_CLI_PATH,
      {"--config", settings.path().toStdString(), "--set", "AgentSpeedFactor=0", "--set", "AgentAdaptativeUse=false",
       "--set", "WalkerDefaultMaxPage=100", "--journal", path, site.Url("/")},
      std::chrono::seconds(60), options);
  ASSERT_NE(killed.ExitCode, 0) << "the walk ended before it was killed";
  ASSERT_EQ(journals.UnendedJournal(), path);
  // Requests served before the restore; subtracting this count later isolates what the restored
  // walk fetched.
  const std::size_t before = site.TotalRequests();

  TGuiEngine engine(settings.path().toStdString());
  guitest::SetQuietWalkOptions(engine.Options());
  // These are the same two pace settings given to the child on its command line.
  engine.Options().SetParameter("AgentSpeedFactor", std::int32_t{0});
  engine.Options().SetParameter("AgentAdaptativeUse", false);
  TMainWindow window(engine, true);
  window.show();
  {
    TModalScript offer;
    // TModalScript answers the next modal dialog in order; TaskButton6 is Yes, which accepts the
    // restore.
    offer.Then([](QWidget &d) { Click(d, "TaskButton6"); });  // Yes
    EXPECT_TRUE(window.OfferWalkRestore());
    EXPECT_EQ(offer.Seen(), std::vector<std::string>{"RestoreWalkDlg"});
  }
  ASSERT_EQ(engine.Sites().Count(), 1u);
  EXPECT_EQ(engine.Sites().Item(0).State, ssQueued);
  // Identifiers restored from the journal: those found before the kill, so more than zero and
  // fewer than kPages.
  const std::size_t restored = engine.Ims().Count();
  EXPECT_GT(restored, 0u);
  EXPECT_LT(restored, static_cast<std::size_t>(kPages));

  // The restored session walks on to the whole harvest, fetching only what
  // was left.
  TModalScript report;
  // TaskButton1 closes the end report once the walk finishes.
  report.Then([](QWidget &d) { Click(d, "TaskButton1"); });
  ASSERT_TRUE(guitest::ExecuteToTheEnd(window, engine, report));
  EXPECT_EQ(engine.Ims().Count(), static_cast<std::size_t>(kPages));
  // Fewer than 80 new requests (2 * kPages) bounds how much the restored walk fetched.
  EXPECT_LT(site.TotalRequests() - before, 2 * static_cast<std::size_t>(kPages));
  // The walk ended: its journal is closed and nothing is offered any more.
  EXPECT_TRUE(WaitFor([&] { return !journals.UnendedJournal().has_value(); }, 5s));
  EXPECT_TRUE(TJournalFile::Read(path).Ended);
}

TEST(JournalRestore, ADeclinedOfferIsNotMadeAgain) {
  SetCurrentLanguage(kEnglish);
  const TJournalFolder journals(DefaultJournalFolder());
  std::filesystem::remove_all(journals.Folder());
  const std::string path = journals.NewJournalPath();
  {
    // A journal holding one site in the walking state, left at the end of this scope, stands for a
    // walk that was cut.
    TJournalFile journal(path, true);
    TJournalSite row;
    row.Url = "http://cut.example/";
    row.State = ssWalking;
    journal.SiteChanged(row);
  }
  QTemporaryDir settings;
  TGuiEngine engine(settings.path().toStdString());
  TMainWindow window(engine, true);
  window.show();
  TModalScript offer;
  // TaskButton7 is No, declining the restore.
  offer.Then([](QWidget &d) { Click(d, "TaskButton7"); });  // No
  EXPECT_FALSE(window.OfferWalkRestore());
  EXPECT_EQ(offer.Seen(), std::vector<std::string>{"RestoreWalkDlg"});
  EXPECT_EQ(engine.Sites().Count(), 0u);
  // Declining ends the journal, so the second call below finds nothing to offer and returns false.
  EXPECT_FALSE(journals.UnendedJournal().has_value());
  EXPECT_FALSE(window.OfferWalkRestore());
}

}  // namespace
