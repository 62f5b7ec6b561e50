#pragma once
// The main thread's event loop as the rest of the program sees it: calls from
// other threads (posted or synchronous), timers, and the means to let pending
// events run while the main thread waits for something.
//
// The thread that constructs a dispatcher is its main thread. Only the main
// thread may call ProcessEvents, RunUntil, StartTimer and StopTimer; Post,
// CallSync, Wake and IsMainThread may be called from any thread.
//
// Implementations: THeadlessEventLoop (command-line program and tests); the
// desktop program supplies one over its toolkit's loop. An implementation
// serves Calls() from its loop (TMainThreadCallQueue::RunPending, scheduled
// through SetWakeHandler or run on every loop iteration) and implements the
// four virtual operations.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/MainThreadCallQueue.h"

namespace skimbolt {

class TMainThreadDispatcher {
 public:
  using TTimerId = std::uint64_t;
  enum class TTimerKind { Repeating, SingleShot };
  static constexpr std::chrono::milliseconds kForever = std::chrono::milliseconds::max();

  virtual ~TMainThreadDispatcher();
  TMainThreadDispatcher(const TMainThreadDispatcher &) = delete;
  TMainThreadDispatcher &operator=(const TMainThreadDispatcher &) = delete;

  bool IsMainThread() const noexcept { return calls_->IsMainThread(); }
  // Asynchronous: `call` runs later on the main thread. False once shut down.
  bool Post(std::function<void()> call) { return calls_->Post(std::move(call)); }
  // From a worker: blocks until the main thread has run `call` (true), or
  // until the call is cancelled or the dispatcher shuts down (false). From the
  // main thread: runs `call` at once. See TMainThreadCallQueue::CallSync.
  bool CallSync(std::function<void()> call, const TCancelFlag &cancel = {}) {
    return calls_->CallSync(std::move(call), cancel);
  }
  // Makes a waiting RunUntil test its condition again. Whoever changes, from
  // another thread, something a RunUntil condition reads calls this (or posts).
  void Wake() { calls_->Wake(); }
  // The call queue, shared: what worker threads keep instead of the dispatcher.
  const std::shared_ptr<TMainThreadCallQueue> &Calls() const noexcept { return calls_; }

  // Runs what is ready now (queued calls, due timers) without waiting; returns
  // the number of events handled. Safe to call from inside an event.
  virtual std::size_t ProcessEvents() = 0;
  // Runs events until `done` holds (true), or the loop is asked to quit, shuts
  // down or `timeout` passes (false). `done` is tested on the main thread
  // before and after each round of events. Safe to nest; a timer whose event
  // is running is not fired again by a nested loop.
  virtual bool RunUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout = kForever) = 0;
  // Starts a timer that fires every `interval` (or once) on the main thread;
  // returns its id, or 0 when no timer was started (the loop has shut down).
  // A negative interval counts as 0.
  virtual TTimerId StartTimer(std::chrono::milliseconds interval, std::function<void()> onTimer,
                              TTimerKind kind = TTimerKind::Repeating) = 0;
  // Stops a timer; false when the id is unknown (already stopped, or a
  // single-shot timer that fired). Safe from inside the timer's own event.
  virtual bool StopTimer(TTimerId id) = 0;

  // The dispatcher that worker threads use when none is given to them. The
  // installed dispatcher uninstalls itself when it is destroyed.
  static void Install(const TMainThreadDispatcher *dispatcher);
  static std::shared_ptr<TMainThreadCallQueue> InstalledCalls();

 protected:
  TMainThreadDispatcher();
  // Refuses further calls and releases every waiting synchronous call.
  void CloseCalls() { calls_->Close(); }

 private:
  std::shared_ptr<TMainThreadCallQueue> calls_;
};

}  // namespace skimbolt
