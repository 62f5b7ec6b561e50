#pragma once
// The engine assembly: the one object that owns the program-wide parts of a
// walk and knows the order in which they are built, loaded, started, stopped
// and torn down. The command-line runner, the desktop program, the
// benchmarks and the tests all build the engine through it; a variant (stand-in
// walkers, recording alerts, a log sink, settings in memory) is asked for in
// TEngineSetup, never wired by hand.
//
// What it owns: the main-thread dispatcher it is given (or a headless event
// loop), the rule lists, the options store, the IM results, the site list, the
// statistics, the crawl driver with its walker launcher, and (when none is
// given) alerts that answer without asking. The log sink and given alerts are
// not owned: they must outlive the engine.
//
// Order.
//   built    dispatcher, rule lists, options store, results, sites,
//            statistics, then the crawl driver and its launcher;
//   loaded   during construction: the settings hive of the settings folder
//            (read, registered, written back; the rule lists and the
//            file-type catalogue come with it; the interface language is set
//            from it), or every setting at its default with the built-in
//            rule lists (nothing read or written). LoadResult() tells what
//            the user must be told;
//   started  AddSite..., then Execute; RunUntilEnded serves the dispatcher
//            (headless programs; the desktop program runs its own loop);
//   stopped  Stop, or the walk ends by itself;
//   torn     WaitForWalkerThreads, then destruction: the driver first (its
//   down     timer stops), the dispatcher last.
//
// Abandoned walkers. A walker given up by Stop ("ThreadsForce", or the stop
// grace ran out) may still be inside a fetch on its own thread and reach the
// options, rule lists, results and the dispatcher's call queue. When such a
// walker exists (or a walker is still attached to a site) at destruction, the
// engine does not tear its parts down: it leaves them alive for the rest of
// the process (kept reachable, not freed). This applies to the engine's own
// walkers; stand-in walkers of a setup launcher belong to whoever made them.
//
// Threading: main thread only (the thread that built the engine), like the
// crawl driver.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/OptionEnvironment.h"
#include "config/Options.h"
#include "crawl/CrawlAlerts.h"
#include "crawl/CrawlDriver.h"
#include "crawl/Program.h"
#include "crawl/SiteList.h"
#include "platform/MainThreadDispatcher.h"

namespace skimbolt {

class ILogSink;
class ISiteAdder;
class TJournalKeeper;
class TExtensionManager;
class TImResults;
class TRuleLists;
class TSessionStatistics;
class TSiteList;

// Where the settings come from.
enum class TEngineSettings : std::uint8_t {
  // The settings hive in SettingsFolder (empty: its default location), read
  // at construction and written back, as a program start does.
  Folder = 0,
  // Every setting at its default and the built-in rule lists; nothing is
  // read or written (tests, benchmarks). No file-type catalogue.
  Defaults = 1,
};

struct TEngineSetup {
  TEngineSettings Settings = TEngineSettings::Folder;
  std::string SettingsFolder;
  // Facts for the machine-dependent defaults; unset for the running process's.
  std::optional<TOptionEnvironment> Environment;

  // The main thread's event loop, owned by the engine from then on; the
  // thread that builds the engine must be its main thread. Null: a
  // THeadlessEventLoop made by the engine.
  std::unique_ptr<TMainThreadDispatcher> Dispatcher;
  // The crawl driver's questions and notices (task dialogs in the desktop
  // program). Not owned. Null: a TAnsweringAlerts owned by the engine.
  ICrawlAlerts *Alerts = nullptr;
  // Where log lines go. Not owned. Null: no log.
  ILogSink *Log = nullptr;

  // How a walker is started for a site. Empty: a real site walker thread
  // (MakeSiteWalkerLauncher). Stand-in walkers of tests go here.
  TCrawlDriver::TWalkerLauncher Launcher;
  // How the driver counts the process's threads. Empty: ProcessThreadCount.
  TCrawlDriver::TThreadCountSource ThreadCountSource;
  // Where walkers offer the sites they find. Not owned. Null: the crawl
  // driver's add-site operation.
  ISiteAdder *SiteAdder = nullptr;
  // Lists of the layers above the options store kept in the settings hive
  // (the hybrid-text-file templates), read while the settings load. Not
  // owned; they must outlive the construction. Unused with Defaults.
  std::vector<IOptionsLoadStep *> OptionsLoadSteps;
};

class TEngine {
 public:
  // Builds and loads every part (see the top of this file). Never throws for
  // the contents of the settings hive; LoadResult() says what went wrong.
  explicit TEngine(TEngineSetup setup = {});
  // Tears the parts down, or leaves them alive while an abandoned walker may
  // still reach them (see the top of this file).
  ~TEngine();
  TEngine(const TEngine &) = delete;
  TEngine &operator=(const TEngine &) = delete;

  // ---- The parts ----
  TOptions &Options();
  TRuleLists &RuleLists();
  // The file-type catalogue; null with TEngineSettings::Defaults.
  TExtensionManager *Extensions();
  TImResults &ImResults();
  TSiteList &Sites();
  TSessionStatistics &Statistics();
  TMainThreadDispatcher &Dispatcher();
  ICrawlAlerts &Alerts();
  // Null when the setup gave none.
  ILogSink *Log();
  TCrawlDriver &Driver();
  // The view of the parts that walkers and the driver are given.
  TProgram &Program();
  // The walk journal, restoring and shards; it is the program's add-site
  // operation (in front of the setup's SiteAdder or the crawl driver).
  TJournalKeeper &Journal();
  const TImResults &ImResults() const;
  const TSiteList &Sites() const;
  const TCrawlDriver &Driver() const;

  // The report of loading the settings hive (empty with Defaults): the hive
  // read and written back, lists padded, an older layout migrated.
  const TOptionsLoadResult &LoadResult() const;

  // ---- Sites ----
  // What the add-site operation is asked for, by name. The defaults add the
  // site at the end of the list, not selected, silently, with the global
  // walking options.
  struct TAddSiteRequest {
    std::string_view Url;
    bool ShowDialogs = false;      // a refusal is shown through the alerts
    bool Force = false;            // a site already in the session is added again
    bool Selected = false;         // the new row is selected
    std::ptrdiff_t InsertAt = kAppendRow;  // the row it is inserted at
    std::uint8_t Level = 0;
    // The site's walking options (copied); null: the global ones.
    const TSiteWalkerCapabilities *Capabilities = nullptr;
  };
  // True when a row was added, or when the site already runs and its walker
  // queued the page (see ISiteAdder::AddSite); LastRefusal() says why not.
  bool AddSite(const TAddSiteRequest &request);
  // Adds the site of `url` with the global walking options, appended and not
  // selected. With `showDialogs`, a refusal is shown through the alerts.
  bool AddSite(std::string_view url, bool showDialogs);
  // Why the last add added nothing (None when it added the site).
  TAddSiteRefusal LastRefusal() const;
  // Adds every URL in order, as AddSite does; the site list's observer is
  // told of the new rows once, as one range. Returns how many rows were added.
  std::size_t AddSites(const std::vector<std::string> &urls, bool showDialogs);

  // ---- The session ----
  // A new session's walk state: a stopped walk no longer holds the session
  // (the sites, results and statistics are the session operations' to clear).
  void ResetWalk();
  // The session statistics recomputed now (the views redraw from them).
  void RecomputeStatistics();
  // Runs after every refresh of the statistics by the walk (views, status line).
  void SetOnRefresh(std::function<void()> onRefresh);

  // ---- The walk ----
  // A walk runs (walkers may be at work).
  bool WalkRunning() const;
  // The walk is being stopped: its walkers are ending.
  bool WalkStopping() const;
  // The last walk was stopped by the user: the session waits for Execute
  // (which goes on with it) or a reset.
  bool WalkInterrupted() const;
  // The walk's figures for a status line: its length, launches, the stop's
  // progress (read only).
  const TCrawlDriver &WalkFigures() const;
  // The Execute command (its warnings through the alerts), the statistics of
  // the walk starting afresh; true when started.
  bool Execute();
  // The Stop command (its confirmation through the alerts); false when no
  // walk runs or the confirmation was declined.
  bool Stop();
  // The last walk has ended and its stop is complete (false before the
  // first walk).
  bool WalkEnded() const;
  // Serves the dispatcher until WalkEnded (true) or `timeout` passes (false).
  bool RunUntilEnded(std::chrono::milliseconds timeout = TMainThreadDispatcher::kForever);

  // ---- The end ----
  // Walkers free themselves once they have handed their site back: serves
  // the dispatcher until they have all gone (for stand-in walkers: the
  // process has no more threads than when the engine was built), a walker
  // was abandoned, or `grace` passes. True when they have gone.
  bool WaitForWalkerThreads(std::chrono::milliseconds grace);
  // No walker is attached to a site and none was abandoned: destruction
  // tears every part down.
  bool CanTearDown() const;

 private:
  struct TParts;
  std::unique_ptr<TParts> parts_;
};

}  // namespace skimbolt
