/*
 * Runs a main-thread event loop without a window system, serving queued calls from Calls() and
 * timers kept by id in timers_. ProcessEvents runs the pending calls and then fires due timers;
 * RunUntil repeats that, waiting on the call queue until the next timer or its deadline, until
 * done() holds, Quit is called or the loop is shut down. Shutdown and the destructor clear the
 * timers and close the call queue, after which ProcessEvents does nothing and StartTimer returns
 * 0. Nested RunUntil calls share quit_ through runDepth_.
 */
#include "platform/HeadlessEventLoop.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace skimbolt {

namespace {

using Clock = std::chrono::steady_clock;

// A zero or negative timeout gives now; a timeout past the clock's remaining room gives
// time_point::max instead of overflowing.
Clock::time_point DeadlineAfter(Clock::time_point now, std::chrono::milliseconds timeout) {
  if (timeout <= std::chrono::milliseconds::zero()) return now;
  auto room = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::time_point::max() - now);
  if (timeout >= room) return Clock::time_point::max();
  return now + timeout;
}

}  // namespace

THeadlessEventLoop::THeadlessEventLoop() = default;

THeadlessEventLoop::~THeadlessEventLoop() {
  // The same teardown as Shutdown, without the main-thread check.
  shutDown_ = true;
  timers_.clear();
  CloseCalls();
}

void THeadlessEventLoop::RequireMainThread(const char *operation) const {
  if (!IsMainThread()) throw std::logic_error(std::string(operation) + " outside the main thread");
}

std::size_t THeadlessEventLoop::ProcessEvents() {
  RequireMainThread("ProcessEvents");
  if (shutDown_) return 0;
  std::size_t handled = Calls()->RunPending();
  return handled + FireDueTimers();
}

std::size_t THeadlessEventLoop::FireDueTimers() {
  auto now = Clock::now();
  // Due timers are collected first, then sorted by due time and id, so callbacks may add or remove
  // timers without disturbing this walk, and earlier deadlines fire first.
  std::vector<std::pair<Clock::time_point, TTimerId>> due;
  for (const auto &[id, timer] : timers_)
    if (!timer.running && timer.due <= now) due.emplace_back(timer.due, id);
  std::sort(due.begin(), due.end());

  std::size_t fired = 0;
  for (const auto &[when, id] : due) {
    if (shutDown_) break;
    auto it = timers_.find(id);
    // An earlier event of this round may have stopped, restarted or be
    // running this timer.
    if (it == timers_.end() || it->second.running || it->second.due != when) continue;
    // The callback is copied as a shared_ptr so it stays alive while it runs, even if it stops its
    // own timer.
    auto onTimer = it->second.onTimer;
    if (!it->second.repeating) {
      // A one-shot timer is erased before its callback runs, so inside it TimerActive is false and
      // StopTimer returns false.
      timers_.erase(it);
      ++fired;
      (*onTimer)();
      continue;
    }
    TTimer &timer = it->second;
    // Missed ticks are dropped: a 100 ms timer found 350 ms late moves to 250 ms in the past,
    // which is still due, so the next due becomes now plus 100 ms.
    timer.due += timer.interval;
    if (timer.due <= now) timer.due = DeadlineAfter(now, timer.interval);
    // running keeps the timer from firing again inside its own callback, such as a nested
    // RunUntil, and out of NextTimerDue; TRunningMark clears it even when the callback throws,
    // unless the timer was stopped meanwhile.
    timer.running = true;
    struct TRunningMark {
      THeadlessEventLoop *loop;
      TTimerId id;
      ~TRunningMark() {
        auto found = loop->timers_.find(id);
        if (found != loop->timers_.end()) found->second.running = false;
      }
    } mark{this, id};
    ++fired;
    (*onTimer)();
  }
  return fired;
}

Clock::time_point THeadlessEventLoop::NextTimerDue() const {
  auto next = Clock::time_point::max();
  // Running timers are left out, so a nested loop does not wake at once for a timer it cannot
  // fire.
  for (const auto &[id, timer] : timers_)
    if (!timer.running) next = std::min(next, timer.due);
  return next;
}

bool THeadlessEventLoop::RunUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout) {
  RequireMainThread("RunUntil");
  const auto deadline = DeadlineAfter(Clock::now(), timeout);
  // runDepth_ counts nested RunUntil calls; quit_ is reset only when the outermost one returns, so
  // one Quit ends every level.
  ++runDepth_;
  struct TDepth {
    THeadlessEventLoop *loop;
    ~TDepth() {
      if (--loop->runDepth_ == 0) loop->quit_ = false;
    }
  } depth{this};

  for (;;) {
    if (done && done()) return true;
    if (quit_ || shutDown_) return false;
    // The wake count is taken before processing and handed to WaitForWork, so wakes during
    // ProcessEvents are measured against it.
    const auto seen = Calls()->WakeCount();
    ProcessEvents();
    if (done && done()) return true;
    if (quit_ || shutDown_) return false;
    const auto now = Clock::now();
    if (now >= deadline) return false;
    const auto until = std::min(deadline, NextTimerDue());
    // until equals now only when the deadline or a timer is already due; the loop then runs again
    // without waiting.
    if (until > now) Calls()->WaitForWork(seen, until);
  }
}

void THeadlessEventLoop::Run() { RunUntil(nullptr); }

// Quit has no main-thread check; Wake rouses a RunUntil waiting on the call queue so it sees
// quit_.
void THeadlessEventLoop::Quit() {
  quit_ = true;
  Wake();
}

void THeadlessEventLoop::Shutdown() {
  RequireMainThread("Shutdown");
  if (shutDown_) return;
  shutDown_ = true;
  timers_.clear();
  CloseCalls();
}

TMainThreadDispatcher::TTimerId THeadlessEventLoop::StartTimer(std::chrono::milliseconds interval,
                                                               std::function<void()> onTimer, TTimerKind kind) {
  RequireMainThread("StartTimer");
  if (!onTimer) throw std::invalid_argument("StartTimer without an event");
  if (shutDown_) return 0;
  // A negative interval becomes zero, so the timer is due on the next ProcessEvents.
  interval = std::max(interval, std::chrono::milliseconds::zero());
  TTimerId id = nextTimerId_++;
  timers_.emplace(id, TTimer{interval, DeadlineAfter(Clock::now(), interval), kind == TTimerKind::Repeating, false,
                             std::make_shared<std::function<void()>>(std::move(onTimer))});
  return id;
}

bool THeadlessEventLoop::StopTimer(TTimerId id) {
  RequireMainThread("StopTimer");
  return timers_.erase(id) > 0;
}

// True from StartTimer until StopTimer, a one-shot timer's firing or Shutdown.
bool THeadlessEventLoop::TimerActive(TTimerId id) const { return timers_.count(id) > 0; }

}  // namespace skimbolt
