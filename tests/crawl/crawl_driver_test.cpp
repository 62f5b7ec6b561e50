// The crawl driver with stand-in walkers: add-site refusals and duplicates,
// the Execute warnings, the launch budget, the throttle, and Stop.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "analysis/im/ImResults.h"
#include "analysis/rules/RuleLists.h"
#include "catalog/MessageCatalog.h"
#include "config/Options.h"
#include "crawl/CrawlDriver.h"
#include "crawl/LogSink.h"
#include "crawl/SessionStatistics.h"
#include "crawl/SiteList.h"
#include "crawl/SiteWalkerControl.h"
#include "crawl/SiteWalkerProxyOptions.h"
#include "crawl/TURI.h"
#include "engine/Engine.h"

namespace skimbolt {
namespace {

using namespace std::chrono_literals;

// Records every alert call and answers execute warnings from a queue. Once the queue is empty,
// each question gets Continue with the box unchecked, so a test only queues the answers it cares
// about.
class RecordingAlerts : public ICrawlAlerts {
 public:
  // Answers are consumed front first: with {{kAlertAbort, true}} queued, the first question gets
  // that answer and every later one gets {kAlertContinue, false}.
  TAlertAnswer AskExecuteAlert(TExecuteAlert alert, const TAlertTexts &texts) override {
    asked.push_back(alert);
    askedTexts.push_back(texts);
    TAlertAnswer answer = answers.empty() ? TAlertAnswer{kAlertContinue, false} : answers.front();
    if (!answers.empty()) answers.erase(answers.begin());
    return answer;
  }
  // The onOpen hook lets a test change options as a user would in the options dialog, before the
  // driver tests the warning's condition again.
  void OpenOptionsFor(TExecuteAlert alert) override {
    opened.push_back(alert);
    if (onOpen) onOpen();
  }
  // Counts the questions and keeps the last texts. Returning confirmStop lets a test refuse one
  // stop and accept the next.
  bool ConfirmStop(const TAlertTexts &texts) override {
    ++stopQuestions;
    stopTexts = texts;
    return confirmStop;
  }
  void ShowUrlError(const TAlertTexts &texts) override { urlErrors.push_back(texts.Content); }
  void ShowEndOfSession(const TAlertTexts &texts) override { endTexts.push_back(texts); }
  void RememberUrl(const std::string &url) override { remembered.push_back(url); }

  std::vector<TAlertAnswer> answers;
  std::vector<TExecuteAlert> asked;
  std::vector<TAlertTexts> askedTexts;
  std::vector<TExecuteAlert> opened;
  // May be empty, and it is then skipped; only the Modify test sets it.
  std::function<void()> onOpen;
  bool confirmStop = true;
  int stopQuestions = 0;
  TAlertTexts stopTexts;
  std::vector<std::string> urlErrors;
  std::vector<TAlertTexts> endTexts;
  std::vector<std::string> remembered;
};

// Keeps a copy of each log line in order, so a test can compare the whole log at once.
class ListLog : public ILogSink {
 public:
  void AppendLogLine(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

// A stand-in walker: ends its site on ForceStop through a posted call, as a
// real walker ends through its last synchronous call.
class FakeWalker : public ISiteWalkerControl {
 public:
  // Marks the site as walking and links it to this walker, as a launch does. The duplicate test
  // also builds one directly on a site.
  FakeWalker(TSiteItem &item, TMainThreadDispatcher &dispatcher) : item_(&item), dispatcher_(dispatcher) {
    item.State = ssWalking;
    item.Walker = this;
  }
  // Always accepts, and records the URL and the link text joined by a space.
  bool AddPage(const TURI &uri, std::string_view linkText) override {
    pages.push_back(uri.GetFullURL() + " " + std::string(linkText));
    return true;
  }
  void Report() override { ++reports; }
  // Every call is counted, but at most one End is posted. That End runs only when the dispatcher
  // processes events. With ignoreStop nothing is posted, so the site stays walking until the
  // driver abandons the walker.
  void ForceStop() override {
    ++forceStops;
    if (ignoreStop || stopPosted) return;
    stopPosted = true;
    dispatcher_.Post([this] { End(ssCanceled); });
  }
  // After this, End does nothing and Live is false, so the site is left for the driver to cancel.
  void AbandonThread() override { abandoned = true; }
  // The walk ends by itself.
  void End(TSiteState state) {
    // An abandoned or already ended walker touches nothing; a second End is therefore harmless,
    // which the tests rely on when they end every walker in a loop.
    if (abandoned || !item_) return;
    item_->State = state;
    item_->Walker = nullptr;
    item_ = nullptr;
  }
  // Feeds LiveWalkers and, through it, the thread count the engine reads.
  bool Live() const { return item_ != nullptr && !abandoned; }

  std::vector<std::string> pages;
  int reports = 0;
  int forceStops = 0;
  bool ignoreStop = false;
  bool stopPosted = false;
  bool abandoned = false;

 private:
  // Becomes null once the walk has ended, which is what Live and End test.
  TSiteItem *item_;
  TMainThreadDispatcher &dispatcher_;
};

class CrawlDriverTest : public ::testing::Test {
 protected:
  // The body runs after the member initializers, so engine_ and options_ already exist here. Both
  // alerts are switched off so Execute starts without a question. The extension list serves the
  // refusal test, where ".EXE" is expected to be refused.
  CrawlDriverTest() {
    options_->SetParameter("AlertOnAffinity", false);
    options_->SetParameter("AlertOnThreads", false);
    engine_->RuleLists().Extensions = {".exe", ".zip"};
    capabilities_ = CreateCapabilities(*options_);
  }

  // Settings in memory, stand-in walkers, a thread count that follows them.
  std::unique_ptr<TEngine> MakeEngine() {
    // Set before the engine is built, so the catalog texts the tests compare come out in English.
    SetCurrentLanguage(kEnglish);
    TEngineSetup setup;
    setup.Settings = TEngineSettings::Defaults;
    setup.Alerts = &alerts_;
    setup.Log = &log_;
    // Read at each call, so a later change to baseThreads_ or a walker's end is seen. For example,
    // 300 base threads plus 25 live walkers gives 325.
    setup.ThreadCountSource = [this] { return baseThreads_ + LiveWalkers(); };
    // While failLaunches_ is above zero, each launch throws and lowers it by one, so a test can
    // make the next N launches fail. Otherwise the proxy options are kept and a new walker is
    // created, owned by walkers_.
    setup.Launcher = [this](TSiteItem &item, const TSiteWalkerProxyOptions &proxy) -> ISiteWalkerControl * {
      if (failLaunches_ > 0) {
        --failLaunches_;
        throw std::runtime_error("no thread");
      }
      lastProxy_ = proxy;
      // engine_ is used inside the lambda, which only runs at launch time, after engine_ has been
      // assigned.
      walkers_.push_back(std::make_unique<FakeWalker>(item, engine_->Dispatcher()));
      return walkers_.back().get();
    };
    return std::make_unique<TEngine>(std::move(setup));
  }

  int LiveWalkers() const {
    int live = 0;
    for (const auto &walker : walkers_) live += walker->Live() ? 1 : 0;
    return live;
  }

  // Forwards dialogs and force, with -1 to append to the list and level 0. The duplicate test
  // shows that an index of 0 inserts the site first.
  bool Add(const std::string &url, bool dialogs = false, bool force = false) {
    return driver_->AddSite(dialogs, force, false, -1, 0, *capabilities_, url);
  }

  // An ASSERT here returns only from this helper. The sites s0 to sN-1 are distinct, so none is
  // refused as a duplicate.
  void AddSites(int count) {
    for (int i = 0; i < count; ++i) ASSERT_TRUE(Add("http://s" + std::to_string(i) + ".example/"));
  }

  // Declared before engine_, so they exist when MakeEngine takes their addresses, and they are
  // destroyed after the engine.
  ListLog log_;
  RecordingAlerts alerts_;
  // Holds every walker ever launched, ended or not, so walkers_.size() counts launches.
  std::vector<std::unique_ptr<FakeWalker>> walkers_;
  // options_, driver_ and the references below are initialized from engine_ and must stay declared
  // after it.
  std::unique_ptr<TEngine> engine_ = MakeEngine();
  TOptions *options_ = &engine_->Options();
  TCrawlDriver *driver_ = &engine_->Driver();
  TSiteList &sites_ = engine_->Sites();
  TImResults &ims_ = engine_->ImResults();
  TSessionStatistics &stats_ = engine_->Statistics();
  TMainThreadDispatcher &loop_ = engine_->Dispatcher();
  // Built in the constructor body, after the extension list is set.
  std::unique_ptr<TSiteWalkerCapabilities> capabilities_;
  int baseThreads_ = 1;
  int failLaunches_ = 0;
  TSiteWalkerProxyOptions lastProxy_;
};

TEST_F(CrawlDriverTest, AddSiteRefusalsWithAndWithoutDialogs) {
  // The refusal texts: an ill-formed address, a secure site while secure sites are off, a refused extension.
  constexpr int kIllFormed = 3095, kSecureRefused = 3102, kExtensionRefused = 3101, kUnknownProtocol = 3094;
  struct Case {
    const char *url;
    bool ssl;
    int messageId;  // 0: accepted
  };
  const Case cases[] = {
      {"http://intranet/", true, kIllFormed},
      {"HTTP://a.example/", true, 0},  // a scheme in any case
      {"https://b.example/", false, kSecureRefused},
      {"http://c.example/setup.EXE", true, kExtensionRefused},
      // Only web addresses become sites, whatever the URL model would make of them.
      {"ftp://d.example/", true, kUnknownProtocol},
      {"file:///etc/passwd", true, kUnknownProtocol},
      {" javascript://x.example/%0Aalert(1)", true, kUnknownProtocol},
      {"smb://host.example/share/x.desktop", true, kUnknownProtocol},
      {"g.example:8080/dir/", true, 0},  // a port, not a scheme
      {"e.example/page?x=1", true, 0},
      {"https://f.example/", true, 0},
  };
  for (const bool dialogs : {false, true}) {
    for (const auto &c : cases) {
      // Each case starts from an empty list, so no case is refused as a duplicate of an earlier
      // one.
      sites_.Clear();
      alerts_.urlErrors.clear();
      // Secure sites are refused only when the capabilities say SSL is not handled, as the
      // b.example case shows.
      capabilities_->AgentHandleSSL = c.ssl;
      const bool added = Add(c.url, dialogs);
      EXPECT_EQ(added, c.messageId == 0) << c.url;
      EXPECT_EQ(sites_.Count(), added ? 1u : 0u) << c.url;
      if (!added && dialogs) {
        ASSERT_EQ(alerts_.urlErrors.size(), 1u) << c.url;
        EXPECT_EQ(alerts_.urlErrors[0], FormatCatalog(GetCatalogText(c.messageId), {c.url}));
      } else {
        EXPECT_TRUE(alerts_.urlErrors.empty()) << c.url;
      }
    }
  }
}

TEST_F(CrawlDriverTest, AddedSiteCarriesSentinelsUrlFormsAndACopyOfTheCapabilities) {
  capabilities_->WalkerDefaultMaxPage = 5;
  // The fragment "#top" is dropped and the scheme is added. The level is 3.
  ASSERT_TRUE(driver_->AddSite(false, false, true, -1, 3, *capabilities_, "a.example/dir/page.html?q=1#top"));
  // Changing the capabilities after AddSite leaves the item at 5, showing that the item holds its
  // own copy.
  capabilities_->WalkerDefaultMaxPage = 50;
  const TSiteItem &item = sites_.Item(0);
  EXPECT_EQ(item.URL, "http://a.example/dir/page.html?q=1");  // the normalised address, never the text as given
  EXPECT_EQ(item.FullURL, "http://a.example/dir/page.html?q=1");
  // The site URL is the page's directory: the query and the file name are cut off.
  EXPECT_EQ(item.SiteURL, "http://a.example/dir/");
  EXPECT_EQ(item.PageURL, "http://a.example/dir/page.html");
  EXPECT_EQ(item.Level, 3);
  EXPECT_EQ(item.State, ssQueued);
  EXPECT_EQ(item.Capabilities->WalkerDefaultMaxPage, 5);
  // These counts start at -1, meaning not yet known, while PagesScanned starts at 0.
  EXPECT_EQ(item.LinksFound, -1);
  EXPECT_EQ(item.PagesAdded, -1);
  EXPECT_EQ(item.ItemsFound, -1);
  EXPECT_EQ(item.PagesScanned, 0);
  EXPECT_EQ(item.MinResponseTime, kNoResponseTime);
  EXPECT_EQ(item.MaxResponseTime, -1);
  // A new row is expected to be selected, with "?" in its second column.
  EXPECT_TRUE(sites_.Row(0).Selected);
  EXPECT_EQ(sites_.Row(0).SubItems[1], "?");

  // With dialogs the URL text becomes the full URL and is remembered.
  ASSERT_TRUE(Add("b.example/x#y", true));
  EXPECT_EQ(sites_.Item(1).URL, "http://b.example/x");
  EXPECT_EQ(alerts_.remembered, std::vector<std::string>{"http://b.example/x"});
}

TEST_F(CrawlDriverTest, DuplicatesForceInsertionAndPagesOfRunningSites) {
  ASSERT_TRUE(Add("http://a.example/one.html"));
  EXPECT_FALSE(Add("http://a.example/two.html"));  // same site URL
  EXPECT_TRUE(Add("http://a.example/sub/two.html"));  // another directory is another site
  EXPECT_EQ(sites_.Count(), 2u);
  // Force adds the site even though its site URL is already listed.
  EXPECT_TRUE(Add("http://a.example/two.html", false, true));
  ASSERT_EQ(sites_.Count(), 3u);
  EXPECT_EQ(sites_.Item(2).URL, "http://a.example/two.html");
  ASSERT_TRUE(driver_->AddSite(false, false, false, 0, 0, *capabilities_, "http://first.example/"));
  EXPECT_EQ(sites_.Item(0).URL, "http://first.example/");

  // A page of a site whose walker runs joins that walk.
  FakeWalker walker(sites_.Item(1), loop_);
  EXPECT_TRUE(Add("http://a.example/three.html"));
  // With no link text given, the page's own URL is passed as its text. No new site is added, so
  // the count stays 4.
  EXPECT_EQ(walker.pages, std::vector<std::string>{"http://a.example/three.html http://a.example/three.html"});
  EXPECT_EQ(sites_.Count(), 4u);
  // Releases the site before the walker goes out of scope, so the item never points at a destroyed
  // walker.
  walker.End(ssTerminated);
}

TEST_F(CrawlDriverTest, ExecuteWarningsAskModifyAndSilence) {
  AddSites(1);
  options_->SetParameter("AlertOnThreads", true);
  options_->SetParameter("ThreadsMax", std::int32_t{60});
  // With CheckForAlert true the warning offers the checkbox, and a checked answer turns the
  // warning off.
  options_->SetParameter("CheckForAlert", true);

  // Abort with the box checked: no walk, and the warning is silenced.
  alerts_.answers = {{kAlertAbort, true}};
  // Abort makes Execute return false and no session starts.
  EXPECT_FALSE(driver_->ExecuteExecute());
  EXPECT_FALSE(driver_->SessionRunning());
  ASSERT_EQ(alerts_.asked.size(), 1u);
  EXPECT_EQ(alerts_.askedTexts[0].Content.find("60 threads") != std::string::npos, true);
  EXPECT_EQ(alerts_.askedTexts[0].CheckBox, "do not show this warning next time");
  EXPECT_FALSE(options_->GetBool("AlertOnThreads"));

  // Modify: the options are opened and the condition tested again.
  options_->SetParameter("AlertOnThreads", true);
  // Without CheckForAlert no checkbox is offered, and the checked flag in the queued answer
  // changes nothing.
  options_->SetParameter("CheckForAlert", false);
  alerts_.asked.clear();
  alerts_.askedTexts.clear();
  alerts_.answers = {{kAlertModify, true}};
  // Lowering ThreadsMax to 20 makes the condition pass on the retest, so the walk starts without a
  // second question.
  alerts_.onOpen = [this] { options_->SetParameter("ThreadsMax", std::int32_t{20}); };
  EXPECT_TRUE(driver_->ExecuteExecute());
  EXPECT_EQ(alerts_.asked.size(), 1u);
  EXPECT_TRUE(alerts_.askedTexts[0].CheckBox.empty());
  EXPECT_EQ(alerts_.opened, std::vector<TExecuteAlert>{TExecuteAlert::ThreadsMax});
  EXPECT_TRUE(options_->GetBool("AlertOnThreads"));  // never changed without the master switch
  // The run keeps the budget in force when it started.
  EXPECT_EQ(driver_->RunThreadsMax(), 20);
  EXPECT_TRUE(driver_->ThreadManagerEnabled());
  // A second Execute while running does nothing.
  EXPECT_FALSE(driver_->ExecuteExecute());
}

// The desktop program's defaults, on machines of one to eight processors:
// Execute starts the walk without a question. A mask or a thread budget the
// user chose is still questioned.
TEST(CrawlDriverExecuteWarnings, DefaultsNeverWarnAUsersChoiceDoes) {
  // A processor count sets both masks to one bit per processor; key and value, when given, set one
  // option as the user's choice.
  struct Case {
    int processors;
    const char *key;  // null: every option at its default
    std::int32_t value;
    std::vector<TExecuteAlert> asked;
  };
  // Per these cases, a user's mask covering every processor is questioned (15 on 4, 255 on 8), a
  // narrower one is not (127 on 8, 2 on 2). ThreadsMax 30 on one processor gets the
  // single-processor warning, 10 gets none, and 60 on four gets the threads warning.
  const std::vector<Case> cases = {
      {1, nullptr, 0, {}},
      {2, nullptr, 0, {}},
      {4, nullptr, 0, {}},
      {8, nullptr, 0, {}},
      {4, "AffinityMask", 15, {TExecuteAlert::Affinity}},
      {8, "AffinityMask", 255, {TExecuteAlert::Affinity}},
      {8, "AffinityMask", 127, {}},
      {2, "AffinityMask", 2, {}},
      {1, "ThreadsMax", 30, {TExecuteAlert::SingleProcessor}},
      {1, "ThreadsMax", 10, {}},
      {4, "ThreadsMax", 60, {TExecuteAlert::ThreadsMax}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.processors) + " processor(s), " + (c.key ? c.key : "defaults"));
    SetCurrentLanguage(kEnglish);
    RecordingAlerts alerts;
    TEngineSetup setup;
    setup.Settings = TEngineSettings::Defaults;
    setup.Alerts = &alerts;
    // Any launch would throw, and the test only checks which questions Execute asked.
    setup.Launcher = [](TSiteItem &, const TSiteWalkerProxyOptions &) -> ISiteWalkerControl * {
      throw std::runtime_error("no walker in this test");
    };
    TOptionEnvironment machine;
    // One bit per processor: 4 processors give 0b1111 = 15, and 8 give 255.
    const auto all = static_cast<std::uint32_t>((1u << c.processors) - 1);
    machine.Masks.System = machine.Masks.Process = all;
    machine.Masks.Known = true;
    machine.Desktop = true;
    setup.Environment = machine;
    TEngine engine(std::move(setup));
    TOptions &options = engine.Options();
    if (c.key) options.SetParameter(c.key, c.value);
    ASSERT_TRUE(engine.AddSite("http://a.example/", false));
    EXPECT_TRUE(engine.Driver().ExecuteExecute());
    EXPECT_EQ(alerts.asked, c.asked);
  }
}

TEST_F(CrawlDriverTest, LaunchBudgetCountsWalkersNotTheOtherThreadsOfTheProcess) {
  AddSites(30);
  options_->SetParameter("ThreadsMax", std::int32_t{25});
  // The walker budget ignores these 300 threads: after one tick, 25 walkers run.
  baseThreads_ = 300;  // servers, timers...: none of them is a walker
  ASSERT_TRUE(driver_->ExecuteExecute());
  driver_->ThreadManagerTimer();
  EXPECT_EQ(LiveWalkers(), 25);
  // The budget is full, so the second tick launches nothing.
  driver_->ThreadManagerTimer();
  EXPECT_EQ(LiveWalkers(), 25);
  // Launching goes in list order.
  EXPECT_EQ(sites_.Item(24).State, ssWalking);
  EXPECT_EQ(sites_.Item(25).State, ssQueued);
  // Three sites end, and the next tick fills the three freed slots with sites 25 to 27, so 25 + 3
  // = 28 walkers have been launched.
  for (int i = 0; i < 3; ++i) walkers_[static_cast<std::size_t>(i)]->End(ssTerminated);
  driver_->ThreadManagerTimer();
  EXPECT_EQ(LiveWalkers(), 25);
  EXPECT_EQ(walkers_.size(), 28u);
}

// Walkers start as soon as the walk does, a freed slot is filled and the end
// of the walk is seen as soon as a walker lets go of its site, without
// waiting for the thread manager's next tick.
TEST_F(CrawlDriverTest, WalkersStartAtOnceAndALetGoIsActedOnAtOnce) {
  AddSites(3);
  options_->SetParameter("ThreadsMax", std::int32_t{2});
  ASSERT_TRUE(driver_->ExecuteExecute());
  // Processing events alone starts the walkers, with no timer tick.
  loop_.ProcessEvents();
  ASSERT_EQ(LiveWalkers(), 2);
  walkers_[0]->End(ssTerminated);
  // The let-go lets the driver launch site 2 into the freed slot as soon as events are processed.
  driver_->WalkerLetGo();
  loop_.ProcessEvents();
  EXPECT_EQ(LiveWalkers(), 2);
  EXPECT_EQ(sites_.Item(2).State, ssWalking);
  // Also ends walkers_[0] again, which does nothing.
  for (const auto &walker : walkers_) walker->End(ssTerminated);
  driver_->WalkerLetGo();
  loop_.ProcessEvents();
  EXPECT_FALSE(driver_->SessionRunning());
  EXPECT_TRUE(driver_->SessionFinished());
  EXPECT_EQ(alerts_.endTexts.size(), 1u);
  // The thread manager is switched off once the walk is over.
  EXPECT_FALSE(driver_->ThreadManagerEnabled());
  // Once the walk is over, a late let-go starts nothing.
  driver_->WalkerLetGo();
  loop_.ProcessEvents();
  EXPECT_EQ(alerts_.endTexts.size(), 1u);
}

TEST_F(CrawlDriverTest, AnyThreadsMaxStillWalksEverySiteOneAtATime) {
  // Each of these values behaves as a budget of one: each tick leaves exactly one live walker.
  for (const std::int32_t threadsMax : {1, 0, -1, -2147483647}) {
    SCOPED_TRACE(threadsMax);
    // The previous round ended every walker, so destroying them leaves no site pointing at one.
    // The session is reset before Execute runs again.
    walkers_.clear();
    sites_.Clear();
    driver_->ResetSession();
    AddSites(3);
    options_->SetParameter("ThreadsMax", threadsMax);
    ASSERT_TRUE(driver_->ExecuteExecute());
    // Each tick launches the next site in list order once the previous one has ended.
    // walkers_.back() is the walker just launched.
    for (std::size_t site = 0; site < 3; ++site) {
      driver_->ThreadManagerTimer();
      ASSERT_EQ(LiveWalkers(), 1);
      EXPECT_EQ(sites_.Item(site).State, ssWalking);
      walkers_.back()->End(ssTerminated);
    }
    // This tick finds nothing left and ends the session.
    driver_->ThreadManagerTimer();
    EXPECT_TRUE(driver_->SessionFinished());
    EXPECT_EQ(walkers_.size(), 3u);
  }
}

TEST_F(CrawlDriverTest, ThreadErrorsThrottleLaunchesAndTheThrottleDecays) {
  AddSites(30);
  options_->SetParameter("ThreadsMax", std::int32_t{25});
  ASSERT_TRUE(driver_->ExecuteExecute());
  // Three ticks with a thread error each: the first launches under a 10 %
  // throttle (25 - 2 = 23 walkers), the next two launch nothing (23 walkers
  // run, over the budgets of 20 and 18).
  for (int tick = 0; tick < 3; ++tick) {
    // Marks one not-yet-launched site per tick as failed: items 29, 28 and 27.
    sites_.Item(static_cast<std::size_t>(29 - tick)).State = ssThreadError;
    driver_->ThreadManagerTimer();
    // The throttle rises by 10 per failing tick. The budgets in the comment above fit 25 minus
    // 25×throttle/100 rounded down: 10 gives 23, 20 gives 20, 30 gives 18.
    EXPECT_EQ(driver_->LaunchThrottle(), 10 * (tick + 1));
    EXPECT_EQ(LiveWalkers(), 23);
  }
  EXPECT_EQ(stats_[25].Text(), "20%");  // refreshed before the third tick's launch
  // The failed sites come back for a new walk.
  for (std::size_t i = 27; i < 30; ++i) EXPECT_EQ(sites_.Item(i).State, ssRecycling) << i;
  // The next tick finds no error, and the throttle decays by one to 29. That gives 25 − 7 = 18
  // slots. The 7 waiting sites are 23 to 26, still queued, and 27 to 29, recycled.
  for (auto &walker : walkers_) walker->End(ssTerminated);
  driver_->ThreadManagerTimer();
  EXPECT_EQ(driver_->LaunchThrottle(), 29);
  EXPECT_EQ(LiveWalkers(), 7);  // the 7 sites left, within 25 - 7 = 18
  EXPECT_EQ(sites_.Item(29).State, ssWalking);
}

TEST_F(CrawlDriverTest, AWalkerThatCannotBeCreatedLeavesItsSiteQueued) {
  // With the first launch throwing, the test expects no walker to start on that tick. The throttle
  // rises to 1, and the site is left queued with no walker.
  AddSites(4);
  ASSERT_TRUE(driver_->ExecuteExecute());
  failLaunches_ = 1;
  driver_->ThreadManagerTimer();
  EXPECT_EQ(LiveWalkers(), 0);
  EXPECT_EQ(driver_->LaunchThrottle(), 1);
  EXPECT_EQ(sites_.Item(0).State, ssQueued);
  EXPECT_EQ(sites_.Item(0).Walker, nullptr);
  driver_->ThreadManagerTimer();
  // The throttle decays back to 0 on the next tick, and all four sites launch.
  EXPECT_EQ(driver_->LaunchThrottle(), 0);
  EXPECT_EQ(LiveWalkers(), 4);
}

TEST_F(CrawlDriverTest, LaunchHandsTheProxyOptions) {
  AddSites(1);
  options_->SetParameter("ProxyUse", true);
  options_->SetParameter("ProxyServer", std::string("127.0.0.1"));
  options_->SetParameter("ProxyPort", std::int32_t{3128});
  ASSERT_TRUE(driver_->ExecuteExecute());
  driver_->ThreadManagerTimer();
  ASSERT_EQ(walkers_.size(), 1u);
  // The proxy options are read at launch and handed to the launcher unchanged.
  EXPECT_TRUE(lastProxy_.UseProxy);
  EXPECT_EQ(lastProxy_.Server, "127.0.0.1");
  EXPECT_EQ(lastProxy_.Port, 3128);
}

TEST_F(CrawlDriverTest, WalkEndingByItselfStopsWithoutAskingAndReports) {
  AddSites(2);
  // One IM is recorded for the first site's URL.
  ims_.RecordIm("someone", "http://s0.example/", kImNetworkSkype);
  ASSERT_TRUE(driver_->ExecuteExecute());
  driver_->ThreadManagerTimer();
  ASSERT_EQ(walkers_.size(), 2u);
  sites_.Item(0).PagesScanned = 7;
  sites_.Item(1).PagesScanned = 5;
  walkers_[0]->End(ssTerminated);
  // Any end state counts: one site terminates and the other gets no response.
  walkers_[1]->End(ssNoResponse);
  driver_->ThreadManagerTimer();
  EXPECT_EQ(alerts_.stopQuestions, 0);
  EXPECT_FALSE(driver_->SessionRunning());
  EXPECT_TRUE(driver_->SessionFinished());
  EXPECT_FALSE(driver_->SessionAborted());
  EXPECT_FALSE(driver_->ThreadManagerEnabled());
  ASSERT_EQ(alerts_.endTexts.size(), 1u);
  EXPECT_EQ(alerts_.endTexts[0].Instruction, "Operation completed");
  // The arguments follow from the setup: 2 sites, 7 + 5 = 12 pages scanned, and the 1 recorded IM.
  EXPECT_EQ(alerts_.endTexts[0].Content, FormatCatalog(GetCatalogText(3090), {2, 12, 1}));
  // Each banner line is framed by two lines of 76 stars.
  const std::string stars(76, '*');
  const std::vector<std::string> expected = {stars, "** EXECUTION BEGIN", stars, stars, "** EXECUTION END", stars};
  EXPECT_EQ(log_.lines, expected);
  // After a walk ends by itself a new Execute is allowed at once, unlike after a stop.
  EXPECT_TRUE(driver_->CanExecute());
}

TEST_F(CrawlDriverTest, ExecuteWithEveryOtherSiteFinishedEndsAtTheFirstTick) {
  AddSites(2);
  sites_.Item(0).SetState(ssTerminated);
  sites_.Item(1).SetState(ssCanceled);
  // Verbose level 0 is expected to write no log lines at all.
  options_->SetParameter("LoggingVerbose", std::int32_t{0});
  ASSERT_TRUE(driver_->ExecuteExecute());
  // Both sites are already finished, so the first tick launches nothing and ends the session.
  driver_->ThreadManagerTimer();
  EXPECT_TRUE(walkers_.empty());
  EXPECT_TRUE(driver_->SessionFinished());
  EXPECT_EQ(alerts_.endTexts.size(), 1u);
  EXPECT_TRUE(log_.lines.empty());
}

TEST_F(CrawlDriverTest, StopAsksThenCancelsWaitingSitesAndWaitsForWalkers) {
  AddSites(6);
  options_->SetParameter("ThreadsMax", std::int32_t{4});
  baseThreads_ = 0;
  ASSERT_TRUE(driver_->ExecuteExecute());
  driver_->ThreadManagerTimer();
  ASSERT_EQ(LiveWalkers(), 4);

  alerts_.confirmStop = false;
  // Refusing the stop leaves the session running.
  EXPECT_FALSE(driver_->StopExecute());
  EXPECT_TRUE(driver_->SessionRunning());
  EXPECT_EQ(alerts_.stopTexts.Content, GetCatalogText(3089));

  alerts_.confirmStop = true;
  // Right after StopExecute no walker is live. Walkers end only through their posted calls, so
  // StopExecute must process the dispatcher's events while it waits.
  EXPECT_TRUE(driver_->StopExecute());
  EXPECT_EQ(LiveWalkers(), 0);
  for (const auto &walker : walkers_) {
    // A walker may be asked more than once, but none is abandoned.
    EXPECT_GE(walker->forceStops, 1);
    EXPECT_FALSE(walker->abandoned);
  }
  for (std::size_t i = 0; i < sites_.Count(); ++i) {
    // All six sites end canceled: the four walked sites through their walkers, and the two queued
    // sites through the driver.
    EXPECT_EQ(sites_.Item(i).State, ssCanceled) << i;
    EXPECT_EQ(sites_.Item(i).Walker, nullptr);
  }
  EXPECT_TRUE(driver_->SessionAborted());
  EXPECT_TRUE(driver_->SessionFinished());
  EXPECT_FALSE(driver_->SessionStopping());
  EXPECT_EQ(driver_->StopProgress(), 100);
  // After a stop, Execute stays refused until ResetSession.
  EXPECT_FALSE(driver_->CanExecute());
  driver_->ResetSession();
  EXPECT_TRUE(driver_->CanExecute());
}

TEST_F(CrawlDriverTest, ThreadsForceAbandonsWalkersAndCancelsTheirSitesAtOnce) {
  AddSites(3);
  // With ThreadsForce, stop abandons every walker without calling ForceStop, and cancels the sites
  // itself.
  options_->SetParameter("ThreadsForce", true);
  ASSERT_TRUE(driver_->ExecuteExecute());
  driver_->ThreadManagerTimer();
  ASSERT_EQ(walkers_.size(), 3u);
  ASSERT_TRUE(driver_->StopExecute());
  for (const auto &walker : walkers_) {
    EXPECT_TRUE(walker->abandoned);
    EXPECT_EQ(walker->forceStops, 0);
  }
  for (std::size_t i = 0; i < sites_.Count(); ++i) {
    EXPECT_EQ(sites_.Item(i).State, ssCanceled);
    EXPECT_EQ(sites_.Item(i).Walker, nullptr);
  }
}

TEST_F(CrawlDriverTest, AWalkerThatIgnoresTheStopIsAbandonedAfterTheGrace) {
  AddSites(2);
  // The short grace keeps the wait for the ignoring walker brief.
  driver_->SetStopGrace(200ms);
  ASSERT_TRUE(driver_->ExecuteExecute());
  driver_->ThreadManagerTimer();
  ASSERT_EQ(walkers_.size(), 2u);
  // This walker never ends. The driver keeps asking it during the grace (forceStops > 1), then
  // abandons it and cancels its site, while the other walker ends normally.
  walkers_[0]->ignoreStop = true;
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(driver_->StopExecute());
  EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);  // hang guard
  EXPECT_TRUE(walkers_[0]->abandoned);
  EXPECT_GT(walkers_[0]->forceStops, 1);  // asked again while waiting
  EXPECT_FALSE(walkers_[1]->abandoned);
  EXPECT_EQ(sites_.Item(0).State, ssCanceled);
  EXPECT_EQ(sites_.Item(1).State, ssCanceled);
}

TEST_F(CrawlDriverTest, AnActiveSiteWithoutAWalkerDoesNotHoldStop) {
  AddSites(1);
  ASSERT_TRUE(driver_->ExecuteExecute());
  // Stop cancels such a site itself and does not wait, since there is no walker to end it.
  sites_.Item(0).State = ssPaused;  // e.g. loaded in that state; nothing runs it
  ASSERT_TRUE(driver_->StopExecute());
  EXPECT_EQ(sites_.Item(0).State, ssCanceled);
}

TEST_F(CrawlDriverTest, TheTimerDrivesTheWalkOnTheEventLoop) {
  AddSites(3);
  ASSERT_TRUE(driver_->ExecuteExecute());
  // Walkers end a moment after they start.
  int ended = 0;
  // The predicate ends each live walker whenever it is polled, so walkers end soon after they
  // start. Meanwhile the driver's timer, running on the loop, launches the rest and detects the
  // end, within 10 seconds.
  const bool done = loop_.RunUntil(
      [&] {
        for (auto &walker : walkers_) {
          if (walker->Live()) {
            walker->End(ssTerminated);
            ++ended;
          }
        }
        return driver_->SessionFinished();
      },
      10s);
  EXPECT_TRUE(done);
  EXPECT_EQ(ended, 3);
  EXPECT_EQ(alerts_.stopQuestions, 0);
  EXPECT_EQ(alerts_.endTexts.size(), 1u);
}

}  // namespace
}  // namespace skimbolt
