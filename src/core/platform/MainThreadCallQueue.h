#pragma once
// Calls handed to the main thread by other threads: the toolkit-independent
// part of every main-thread dispatcher.
//
// Two kinds of call enter the queue. A posted call (Post) is queued and the
// poster goes on. A synchronous call (CallSync) is queued and the calling
// thread waits until the main thread has run it. The main thread runs queued
// calls in the order they were queued (RunPending).
//
// Shared ownership: worker threads keep the queue through a shared_ptr, never
// the dispatcher that serves it, so a thread that outlives its dispatcher (an
// abandoned thread) still reaches a valid object. Once the queue is closed
// (the dispatcher shut down), every waiting synchronous call is released and
// returns false, and every later call is refused.
//
// Rules for the callers:
// - A worker never holds a lock across CallSync: the main thread may need the
//   same lock to reach the point where it serves calls.
// - The main thread, when it waits for a worker, keeps serving calls while it
//   waits (see TWorkerThread::WaitFor and TMainThreadDispatcher::RunUntil).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace skimbolt {

// A flag that cancels the synchronous calls it is attached to: when it is set
// by the time the main thread would run the call, the call is skipped and the
// waiter gets false. Set it on the main thread (or call Cancel) to release a
// waiter at once.
using TCancelFlag = std::shared_ptr<std::atomic<bool>>;

class TMainThreadCallQueue {
 public:
  // `mainThread` is the thread that will serve the calls.
  explicit TMainThreadCallQueue(std::thread::id mainThread = std::this_thread::get_id());
  ~TMainThreadCallQueue();
  TMainThreadCallQueue(const TMainThreadCallQueue &) = delete;
  TMainThreadCallQueue &operator=(const TMainThreadCallQueue &) = delete;

  bool IsMainThread() const noexcept { return std::this_thread::get_id() == mainThread_; }
  std::thread::id MainThreadId() const noexcept { return mainThread_; }

  // How soon a posted call must run. A prompt call wakes the main thread at
  // once. A deferred call (a progress report, a log line) may wait for the
  // main thread's next round, at most kDeferredDelay: a waiting main thread
  // is woken once for every deferred call of that span, instead of once for
  // each. A loop served through a wake handler is woken for both kinds.
  enum class TPostTiming { Prompt = 0, Deferred = 1 };
  static constexpr std::chrono::milliseconds kDeferredDelay{20};

  // Any thread. Queues `call`; false (and `call` dropped) when closed.
  bool Post(std::function<void()> call, TPostTiming timing = TPostTiming::Prompt);

  // From the main thread: runs `call` at once (false without running it when
  // the queue is closed or `cancel` is set). From any other thread: queues it
  // and waits until the main thread has run it. Returns true when it ran;
  // false when it was refused, cancelled or released by Close. An exception
  // thrown by `call` on the main thread is rethrown here.
  bool CallSync(std::function<void()> call, const TCancelFlag &cancel = {});

  // Main thread only (std::logic_error otherwise). Runs the calls that were
  // queued when it began, oldest first; calls queued meanwhile wait for the
  // next round, so a call that queues another cannot keep it busy forever.
  // Safe to nest: a call may itself run RunPending. An exception thrown by a
  // posted call leaves here (the call is already off the queue; the rest stays
  // queued). Returns the number of calls taken off the queue.
  std::size_t RunPending();
  bool HasPending() const;

  // Main thread. Releases (false) the waiting synchronous calls that carry
  // `cancel`, after setting it.
  void Cancel(const TCancelFlag &cancel);

  // Refuses every later call, drops the posted calls not yet run and releases
  // every waiting synchronous call (false). Idempotent; any thread.
  void Close();
  bool Closed() const;

  // Wake-ups for the main thread's wait. WakeCount grows with every queued
  // prompt call and every Wake; WaitForWork returns (true) once it differs
  // from `seen`, a prompt call is pending or a deferred call is due, or
  // (false) at `deadline`. Read WakeCount before checking your own condition,
  // then wait with it: no wake-up is lost in between.
  std::uint64_t WakeCount() const;
  void Wake();
  bool WaitForWork(std::uint64_t seen, std::chrono::steady_clock::time_point deadline);

  // Called (on the queuing thread, without any lock held) after a call is
  // queued or Wake is called: a toolkit event loop uses it to schedule a
  // RunPending on its own thread. Set it before other threads use the queue.
  void SetWakeHandler(std::function<void()> handler);

 private:
  struct TSyncSlot;
  struct TEntry {
    std::function<void()> call;
    std::shared_ptr<TSyncSlot> slot;  // null for a posted call
    TCancelFlag cancel;
    bool deferred = false;
  };

  void NotifyQueued(std::unique_lock<std::mutex> &lock);
  void Release(std::deque<TEntry> &entries, std::unique_lock<std::mutex> &lock);

  const std::thread::id mainThread_;
  mutable std::mutex mutex_;
  std::condition_variable workCv_;  // the main thread's wait
  std::deque<TEntry> queue_;
  std::size_t deferredQueued_ = 0;  // deferred calls in queue_
  // When the oldest deferred call in queue_ must run (meaningful while
  // deferredQueued_ > 0).
  std::chrono::steady_clock::time_point deferredDue_;
  bool mainWaiting_ = false;  // the main thread is in WaitForWork
  std::uint64_t wakeCount_ = 0;
  bool closed_ = false;
  std::shared_ptr<const std::function<void()>> wakeHandler_;
};

}  // namespace skimbolt
