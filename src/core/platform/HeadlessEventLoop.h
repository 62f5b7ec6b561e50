#pragma once
// The main-thread event loop without any user-interface toolkit: queued calls
// from worker threads and timers on the steady clock. Used by the command-line
// program and by the tests.
//
// One round of events (ProcessEvents) runs the calls queued when the round
// began, then every timer that is due, earliest first. A repeating timer that
// fell behind fires once and is rescheduled one interval after now (missed
// ticks are not made up). A timer is never re-entered: while its event runs,
// nested loops leave it alone.
//
// Exceptions thrown by a posted call or a timer event leave ProcessEvents /
// RunUntil; the loop stays usable. Exceptions of synchronous calls go back to
// the calling worker.

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>

#include "platform/MainThreadDispatcher.h"

namespace skimbolt {

class THeadlessEventLoop final : public TMainThreadDispatcher {
 public:
  THeadlessEventLoop();
  ~THeadlessEventLoop() override;

  std::size_t ProcessEvents() override;
  bool RunUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout = kForever) override;
  TTimerId StartTimer(std::chrono::milliseconds interval, std::function<void()> onTimer,
                      TTimerKind kind = TTimerKind::Repeating) override;
  bool StopTimer(TTimerId id) override;
  bool TimerActive(TTimerId id) const;

  // Runs events until Quit or Shutdown.
  void Run();
  // Any thread. Every running Run / RunUntil returns (false) as soon as it
  // can; the request is used up when the outermost one returns. Asked while
  // no loop runs, it ends the next one at once.
  void Quit();
  // Main thread. Stops every timer, refuses further calls and releases the
  // workers that wait in a synchronous call (their call returns false).
  // Loops return false from then on. The destructor shuts down too.
  void Shutdown();
  bool IsShutDown() const { return shutDown_; }

 private:
  struct TTimer {
    std::chrono::milliseconds interval;
    std::chrono::steady_clock::time_point due;
    bool repeating;
    bool running = false;
    std::shared_ptr<std::function<void()>> onTimer;
  };

  void RequireMainThread(const char *operation) const;
  std::size_t FireDueTimers();
  std::chrono::steady_clock::time_point NextTimerDue() const;

  std::map<TTimerId, TTimer> timers_;
  TTimerId nextTimerId_ = 1;
  std::atomic<bool> quit_{false};
  int runDepth_ = 0;
  bool shutDown_ = false;
};

}  // namespace skimbolt
