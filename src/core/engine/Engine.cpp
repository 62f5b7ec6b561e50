#include "engine/Engine.h"

#include <mutex>
#include <utility>

#include "analysis/im/ImResults.h"
#include "analysis/rules/DefaultRuleLists.h"
#include "analysis/rules/RuleLists.h"
#include "crawl/SessionStatistics.h"
#include "crawl/SiteList.h"
#include "crawl/SiteWalkerCapabilities.h"
#include "crawl/SiteWalker.h"
#include "crawl/SiteWalkerLauncher.h"
#include "platform/AllocatorTuning.h"
#include "engine/AnsweringAlerts.h"
#include "platform/HeadlessEventLoop.h"
#include "platform/ProcessInfo.h"
#include "journal/JournalKeeper.h"

namespace skimbolt {

// Declaration order is construction order; destruction runs backwards, so the
// driver goes first and the dispatcher last, and the options store (which
// points to the rule lists) goes before the rule lists.
struct TEngine::TParts {
  int threadsAtStart = 0;
  std::unique_ptr<TMainThreadDispatcher> dispatcher;
  TRuleLists rules;
  std::unique_ptr<TOptions> options;
  TOptionsLoadResult loadResult;
  TImResults ims;
  TSiteList sites;
  TSessionStatistics statistics;
  TAnsweringAlerts answeringAlerts;
  ICrawlAlerts *alerts = nullptr;
  bool ownWalkers = true;
  TProgram program;
  std::unique_ptr<TCrawlDriver> driver;
  std::unique_ptr<TJournalKeeper> journal;
};

TEngine::TEngine(TEngineSetup setup) : parts_(std::make_unique<TParts>()) {
  TParts &p = *parts_;
  p.threadsAtStart = ProcessThreadCount();
  // Walkers allocate and free a page's buffers for every page.
  TuneAllocatorForWalking();
  p.dispatcher = setup.Dispatcher ? std::move(setup.Dispatcher) : std::make_unique<THeadlessEventLoop>();

  const TOptionEnvironment environment = setup.Environment.value_or(TOptionEnvironment::Current());
  if (setup.Settings == TEngineSettings::Defaults) {
    BuildDefaultRuleLists(p.rules);
    p.options = TOptions::CreateDefaults(environment);
  } else {
    p.options = std::make_unique<TOptions>();
    TOptionsSource source;
    source.HiveFolder = setup.SettingsFolder;
    source.Lists = &p.rules;
    source.Environment = environment;
    source.LoadSteps = setup.OptionsLoadSteps;
    p.loadResult = p.options->Load(source);
  }

  p.alerts = setup.Alerts ? setup.Alerts : &p.answeringAlerts;
  p.ownWalkers = !setup.Launcher;
  TProgram &program = p.program;
  program.Options = p.options.get();
  program.RuleLists = &p.rules;
  program.Extensions = p.options->ExtensionCatalogue();
  program.ImResults = &p.ims;
  program.Sites = &p.sites;
  program.Statistics = &p.statistics;
  program.Dispatcher = p.dispatcher.get();
  program.Log = setup.Log;
  p.driver = std::make_unique<TCrawlDriver>(program, *p.alerts);
  // The journal keeper adds the sites (shards, the rows of the journal) and
  // takes the walkers' records; walkers copy the program, so it is there
  // from the start.
  p.journal = std::make_unique<TJournalKeeper>(
      program, setup.SiteAdder ? *setup.SiteAdder : static_cast<ISiteAdder &>(*p.driver));
  program.SiteAdder = p.journal.get();
  program.Journal = p.journal.get();
  program.WalkerEnds = p.driver.get();
  if (setup.ThreadCountSource) p.driver->SetThreadCountSource(std::move(setup.ThreadCountSource));
  // Walkers of the desktop program give way to its window; the headless
  // runner's take their share of the processors (see TWalkerPriority).
  const TWalkerPriority priority = environment.Desktop ? TWalkerPriority::Idle : TWalkerPriority::Batch;
  p.driver->SetWalkerLauncher(setup.Launcher ? std::move(setup.Launcher)
                                             : MakeSiteWalkerLauncher(program, priority));
}

TEngine::~TEngine() {
  if (!parts_ || !parts_->ownWalkers || CanTearDown()) return;
  // Parts left alive for abandoned walkers stay reachable from here until the
  // process ends (never freed: a walker thread may outlive every destructor).
  static std::mutex guard;
  static auto *kept = new std::vector<TParts *>();
  const std::lock_guard lock(guard);
  kept->push_back(parts_.release());
}

TOptions &TEngine::Options() { return *parts_->options; }
TRuleLists &TEngine::RuleLists() { return parts_->rules; }
TExtensionManager *TEngine::Extensions() { return parts_->program.Extensions; }
TImResults &TEngine::ImResults() { return parts_->ims; }
TSiteList &TEngine::Sites() { return parts_->sites; }
TSessionStatistics &TEngine::Statistics() { return parts_->statistics; }
TMainThreadDispatcher &TEngine::Dispatcher() { return *parts_->dispatcher; }
ICrawlAlerts &TEngine::Alerts() { return *parts_->alerts; }
ILogSink *TEngine::Log() { return parts_->program.Log; }
TCrawlDriver &TEngine::Driver() { return *parts_->driver; }
TProgram &TEngine::Program() { return parts_->program; }
TJournalKeeper &TEngine::Journal() { return *parts_->journal; }
const TImResults &TEngine::ImResults() const { return parts_->ims; }
const TSiteList &TEngine::Sites() const { return parts_->sites; }
const TCrawlDriver &TEngine::Driver() const { return *parts_->driver; }
const TOptionsLoadResult &TEngine::LoadResult() const { return parts_->loadResult; }

bool TEngine::AddSite(const TAddSiteRequest &request) {
  std::unique_ptr<TSiteWalkerCapabilities> global;
  const TSiteWalkerCapabilities *capabilities = request.Capabilities;
  if (capabilities == nullptr) {
    global = CreateCapabilities(*parts_->options);
    capabilities = global.get();
  }
  return parts_->driver->AddSite(request.ShowDialogs, request.Force, request.Selected, request.InsertAt, request.Level,
                                 *capabilities, request.Url);
}

bool TEngine::AddSite(std::string_view url, bool showDialogs) {
  return AddSite(TAddSiteRequest{.Url = url, .ShowDialogs = showDialogs});
}

TAddSiteRefusal TEngine::LastRefusal() const { return parts_->driver->LastRefusal(); }

void TEngine::ResetWalk() { parts_->driver->ResetSession(); }

void TEngine::RecomputeStatistics() { parts_->driver->RecomputeStatistics(); }

void TEngine::SetOnRefresh(std::function<void()> onRefresh) { parts_->driver->SetOnRefresh(std::move(onRefresh)); }

bool TEngine::WalkRunning() const { return parts_->driver->SessionRunning(); }

bool TEngine::WalkStopping() const { return parts_->driver->SessionStopping(); }

bool TEngine::WalkInterrupted() const { return parts_->driver->SessionAborted(); }

const TCrawlDriver &TEngine::WalkFigures() const { return *parts_->driver; }

std::size_t TEngine::AddSites(const std::vector<std::string> &urls, bool showDialogs) {
  const auto capabilities = CreateCapabilities(*parts_->options);
  std::size_t added = 0;
  // One notification for the whole range, not one per row.
  TSiteList::TBulkAdd bulk(parts_->sites);
  for (const std::string &url : urls) {
    if (parts_->driver->AddSite(showDialogs, false, false, kAppendRow, 0, *capabilities, url)) ++added;
  }
  return added;
}

bool TEngine::Execute() {
  parts_->statistics.ResetStatistics();
  return parts_->driver->ExecuteExecute();
}

bool TEngine::Stop() { return parts_->driver->StopExecute(); }

bool TEngine::WalkEnded() const {
  const TCrawlDriver &driver = *parts_->driver;
  return driver.SessionFinished() && !driver.SessionStopping();
}

bool TEngine::RunUntilEnded(std::chrono::milliseconds timeout) {
  return parts_->dispatcher->RunUntil([this] { return WalkEnded(); }, timeout);
}

bool TEngine::WaitForWalkerThreads(std::chrono::milliseconds grace) {
  using namespace std::chrono_literals;
  const TCrawlDriver &driver = *parts_->driver;
  const auto deadline = std::chrono::steady_clock::now() + grace;
  // The engine's own walkers are counted one by one; stand-in walkers of a
  // setup launcher only show in the process's thread count. (Other threads
  // started since the engine, the toolkit's or a test server's, must not
  // hold a program's end up.)
  const auto ended = [&] {
    if (parts_->ownWalkers) return TSiteWalker::LiveWalkers() == 0;
    return ProcessThreadCount() <= parts_->threadsAtStart;
  };
  while (driver.AbandonedWalkers() == 0 && !ended() && std::chrono::steady_clock::now() < deadline)
    parts_->dispatcher->RunUntil([] { return false; }, 20ms);
  return driver.AbandonedWalkers() == 0 && ended();
}

bool TEngine::CanTearDown() const {
  const TCrawlDriver &driver = *parts_->driver;
  return driver.AbandonedWalkers() == 0 && driver.AttachedWalkerCount() == 0;
}

}  // namespace skimbolt
