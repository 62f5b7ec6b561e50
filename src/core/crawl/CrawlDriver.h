#pragma once
// The crawl driver: adds sites to the session, starts a walk (Execute),
// launches one walker per queued site from a 250 ms timer under a thread
// budget, notices the end of the walk and stops it (Stop). Besides the timer,
// a tick runs as soon as the walk starts and whenever a walker lets go of its
// site, so that no walker slot and no finished walk waits for the timer. Main thread only;
// walkers report back through synchronous calls, which the driver keeps
// serving while it waits for them.
//
// Thread budget. Every tick, the running walkers (sites a walker is attached
// to) count against "ThreadsMax" minus the launch throttle: thread errors
// inside walks raise the throttle by 10 points per tick, a walker that cannot
// be created by 1, and it decays by 1 per quiet tick (0..98). The other
// threads of the process do not count (they are no walkers), and the budget
// is never below one walker, so a "ThreadsMax" of 1, 0 or less still walks
// the sites one at a time. The process's thread count feeds the statistics only.
//
// Stop. Waiting sites are canceled and every running walker is asked to end
// (or abandoned when "ThreadsForce" is on: its thread is left to end by
// itself and its site is canceled at once). The driver keeps serving the
// walkers' synchronous calls while it waits. A walker that has not ended
// after the stop grace period is abandoned as well, so Stop always returns.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "crawl/CrawlAlerts.h"
#include "crawl/Program.h"
#include "crawl/SiteAdder.h"
#include "crawl/SiteState.h"
#include "crawl/WalkerEndListener.h"
#include "platform/MainThreadDispatcher.h"

namespace skimbolt {

class ISiteWalkerControl;
class TSiteItem;
class TSiteWalkerProxyOptions;
class TURI;

class TCrawlDriver final : public ISiteAdder, public IWalkerEndListener {
 public:
  // Number of threads of the process (statistics), or -1 when it cannot be read.
  using TThreadCountSource = std::function<int()>;
  // Creates and starts a walker for the item, attached to it (item.Walker
  // set); throws when it cannot be created (the item is then left detached).
  using TWalkerLauncher = std::function<ISiteWalkerControl *(TSiteItem &, const TSiteWalkerProxyOptions &)>;

  static constexpr std::chrono::milliseconds kThreadManagerInterval{250};
  static constexpr std::chrono::milliseconds kDefaultStopGrace{30000};

  // `program` must give the options, the site list and the dispatcher.
  TCrawlDriver(TProgram &program, ICrawlAlerts &alerts);
  ~TCrawlDriver() override;
  TCrawlDriver(const TCrawlDriver &) = delete;
  TCrawlDriver &operator=(const TCrawlDriver &) = delete;

  // Defaults: ProcessThreadCount; no launcher (nothing is launched).
  void SetThreadCountSource(TThreadCountSource source) { threadCount_ = std::move(source); }
  void SetWalkerLauncher(TWalkerLauncher launcher) { launcher_ = std::move(launcher); }
  // Runs after every refresh of the statistics (views, status line).
  void SetOnRefresh(std::function<void()> onRefresh) { onRefresh_ = std::move(onRefresh); }
  // The session statistics recomputed from the sites, the results and the
  // process's figures; the windows call it too when they redraw.
  void RecomputeStatistics();
  // How long Stop waits for walkers before abandoning them.
  void SetStopGrace(std::chrono::milliseconds grace) { stopGrace_ = grace; }

  bool AddSite(bool showDialogs, bool force, bool selected, std::ptrdiff_t insertIndex, std::uint8_t level,
               const TSiteWalkerCapabilities &capabilities, std::string_view url) override;
  bool AddRedirectedSite(std::uint8_t level, const TSiteWalkerCapabilities &capabilities, std::string_view url,
                         std::int32_t redirectHops) override;
  // Why the last AddSite added nothing (None when it added the site or
  // handed the page to the site's walker), so that a caller adding many
  // addresses can tell the user what was dropped.
  TAddSiteRefusal LastRefusal() const noexcept override { return lastRefusal_; }
  TAddSiteRefusal RefusalOf(const TSiteWalkerCapabilities &capabilities, std::string_view url) const override;

  // Command Execute: the warnings, then the walk starts. True when started.
  bool ExecuteExecute();
  // One tick of the thread manager (the timer calls it; tests may too).
  void ThreadManagerTimer();
  // A walker has let go of its site: a tick follows at once (its launches and
  // the end test, not the throttle's decay, which keeps the timer's pace).
  void WalkerLetGo() override;
  // Command Stop (also run at the end of the walk). False when it was
  // abandoned at the confirmation, or when no walk runs.
  bool StopExecute();
  // A new or opened session: clears SessionAborted.
  void ResetSession();

  bool SessionRunning() const noexcept { return sessionRunning_; }
  bool SessionFinished() const noexcept { return sessionFinished_; }
  bool SessionAborted() const noexcept { return sessionAborted_; }
  bool SessionStopping() const noexcept { return sessionStopping_; }
  // Execute would be accepted by the action states: no walk runs, the last
  // one was not stopped by the user, and the session has a site.
  bool CanExecute() const;

  std::chrono::steady_clock::time_point RunStart() const noexcept { return runStart_; }
  // The length of the walk: up to now while it runs, up to the moment its
  // last walker ended once it has stopped (the end report and the time after
  // it add nothing), 0 before the first walk.
  std::chrono::milliseconds Elapsed() const;
  // Walkers launched since the last Execute (none: the walk found every
  // site walked already).
  std::size_t RunLaunches() const noexcept { return runLaunches_; }
  std::int32_t RunThreadsMax() const noexcept { return runThreadsMax_; }
  int LaunchThrottle() const noexcept { return launchThrottle_; }
  int StopProgress() const noexcept { return stopProgress_; }
  bool ThreadManagerEnabled() const noexcept { return timer_ != 0; }
  // Walkers given up since the driver was created (their threads may still run).
  std::size_t AbandonedWalkers() const noexcept { return abandoned_; }

  // Sites in an active state (queued, walking, paused, thread error, recycling).
  std::size_t ActiveSiteCount() const;
  // Sites a walker is still attached to.
  std::size_t AttachedWalkerCount() const;
  // The end-of-session report (formatted) for the current session.
  std::string EndOfSessionText() const;
  // Recomputes the statistics and runs the refresh hook.
  void Refresh();

 private:
  bool RunExecuteAlert(TExecuteAlert alert);
  bool AlertCondition(TExecuteAlert alert) const;
  TAlertTexts AlertTexts(TExecuteAlert alert) const;
  bool Refuse(bool showDialogs, int contentId, const std::string &url);
  // The refusal tests of an add, `uri` being `url` read by the address model.
  TAddSiteRefusal RefusalOf(const TSiteWalkerCapabilities &capabilities, const TURI &uri, std::string_view url) const;
  // AddSite and AddRedirectedSite: a new row carries `redirectHops`.
  bool AddSiteItem(bool showDialogs, bool force, bool selected, std::ptrdiff_t insertIndex, std::uint8_t level,
                   const TSiteWalkerCapabilities &capabilities, std::string_view url, std::int32_t redirectHops);
  void Tick(bool regular);
  void Launch(bool regular);
  void TickSoon();
  void CancelWaitingSites();
  void EndWalkers(bool force);
  void EnableThreadManager();
  void DisableThreadManager();
  int RunningThreads() const;

  TProgram &program_;
  ICrawlAlerts &alerts_;
  TThreadCountSource threadCount_;
  TWalkerLauncher launcher_;
  std::function<void()> onRefresh_;
  std::chrono::milliseconds stopGrace_ = kDefaultStopGrace;

  bool sessionRunning_ = false;
  bool sessionFinished_ = false;
  bool sessionAborted_ = false;
  bool sessionStopping_ = false;
  std::chrono::steady_clock::time_point runStart_{};
  std::chrono::steady_clock::time_point runEnd_{};  // unset while the walk runs
  std::size_t runLaunches_ = 0;
  std::int32_t runThreadsMax_ = 0;
  int launchThrottle_ = 0;
  int stopProgress_ = 0;
  TMainThreadDispatcher::TTimerId timer_ = 0;
  TMainThreadDispatcher::TTimerId soonTimer_ = 0;  // a tick out of turn, pending
  bool inTick_ = false;
  std::size_t abandoned_ = 0;
  TAddSiteRefusal lastRefusal_ = TAddSiteRefusal::None;
};

}  // namespace skimbolt
