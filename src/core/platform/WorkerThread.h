#pragma once
// Base class of the program's worker threads (site walkers, update checks).
//
// A subclass overrides Execute, the thread body, which checks Terminated()
// between its steps. Everything the body hands to the main thread goes
// through Synchronize, which runs a function on the main thread while the
// worker waits; the body never touches main-thread objects directly and never
// holds a lock across Synchronize.
//
// Life cycle:
//   construct (main thread) -> settings -> Start -> Execute runs
//   -> the on-terminate event runs on the main thread (when set)
//   -> the thread ends: the owner's WaitFor returns, or the object deletes
//      itself (free on terminate, or abandoned).
//
// Free on terminate: after Start the thread owns the object; it deletes it
// when the body has ended. Whoever keeps a pointer to such a thread drops it
// in the on-terminate event (or in the body's last Synchronize); that is the
// last point at which the main thread may reach the object.
//
// Abandon (the forced end of a thread): the thread is given up and left to
// end by itself. Its terminate request is set, every synchronous call it has
// waiting or makes later is refused (false), and the object deletes itself
// when its body returns. The caller forgets the pointer at once. Because
// every main-thread object is reached only through Synchronize, an abandoned
// body can no longer touch them; what it may still touch is its own object
// (members, owned objects), objects it shares by shared ownership, the call
// queue (kept by shared_ptr) and process-wide services that live until exit.
// Non-owning pointers it holds to main-thread objects must not be followed
// outside Synchronize. An abandoned thread still blocked in a network call at
// process exit is ended by the exit itself.
//
// Shutdown: when the dispatcher shuts down, waiting and later synchronous
// calls are refused as well; the main thread must not reach any worker
// afterwards (pointers that an on-terminate event would have cleared may
// dangle).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/MainThreadCallQueue.h"

namespace skimbolt {

class TMainThreadDispatcher;

class TWorkerThread {
 public:
  // Synchronous calls go to the installed dispatcher (none installed: every
  // Synchronize is refused).
  TWorkerThread();
  explicit TWorkerThread(const TMainThreadDispatcher &dispatcher);
  explicit TWorkerThread(std::shared_ptr<TMainThreadCallQueue> calls);
  // Deleting a started thread that is not free on terminate requests its end
  // and waits for it (StopAndWait). A subclass whose body uses the subclass's
  // members calls StopAndWait in its own destructor.
  virtual ~TWorkerThread();
  TWorkerThread(const TWorkerThread &) = delete;
  TWorkerThread &operator=(const TWorkerThread &) = delete;

  // Settings, before Start (std::logic_error afterwards).
  void SetFreeOnTerminate(bool on);
  // Idle scheduling class for the thread (falls back to the lowest nice value).
  void SetIdlePriority(bool on);
  // Batch scheduling class for the thread (see SetCurrentThreadBatchScheduling);
  // idle priority, when also set, wins.
  void SetBatchScheduling(bool on);
  // Processors the thread may run on, bit i = processor i; 0 leaves them as
  // inherited. A mask the system refuses leaves them as inherited too.
  void SetAffinityMask(std::uint32_t mask);
  // Runs on the main thread after the body, while the thread waits; skipped
  // when the thread was abandoned or the dispatcher shut down.
  void SetOnTerminate(std::function<void()> onTerminate);

  bool FreeOnTerminate() const;

  // Starts the body. Throws std::system_error when the system cannot create a
  // thread; nothing was started then and the caller still owns the object.
  // Start twice: std::logic_error.
  void Start();

  // Any thread: asks the body to end at its next check.
  void Terminate() noexcept { terminated_.store(true); }
  bool Terminated() const noexcept { return terminated_.load(); }

  // Waits until the body and the on-terminate event have run and the thread
  // has ended. On the main thread it serves synchronous calls while it waits,
  // so a body blocked in Synchronize cannot deadlock it. Returns false when
  // `timeout` passed first (the thread still runs). Not for free-on-terminate
  // or abandoned threads, nor from the thread itself (std::logic_error).
  // Returns true at once for a thread never started.
  bool WaitFor(std::chrono::milliseconds timeout = std::chrono::milliseconds::max());
  // The body has ended (meaningful for threads that are not free on
  // terminate; those may be gone by then).
  bool Finished() const;

  // Gives the thread up (see above). The caller must not touch the object
  // afterwards: it may already be deleted when Abandon returns. Not from the
  // thread itself (std::logic_error).
  void Abandon();

  // The exception that escaped Execute, if any (read after WaitFor).
  std::exception_ptr FatalException() const { return fatal_; }

 protected:
  // The thread body. An exception escaping it ends the thread quietly and is
  // kept in FatalException.
  virtual void Execute() = 0;

  // Runs `call` on the main thread and waits for it. True when it ran. False
  // when it was refused (abandoned thread, dispatcher shut down or none): the
  // main thread has let go of this thread, so its terminate request is set
  // too. An exception thrown by `call` is rethrown here. Called from the main
  // thread, `call` runs at once.
  bool Synchronize(std::function<void()> call);

  // Hands `call` to the main thread and goes on without waiting. It runs there
  // in order with this thread's other calls (posted or synchronous), so a
  // later Synchronize finds it done; it is skipped when the thread has been
  // abandoned by then. False when it was refused (as for Synchronize, the
  // terminate request is then set). Called from the main thread, `call` runs
  // at once. The body must not end while a queued call may still reach its
  // object: its last call into the main thread is a Synchronize. A deferred
  // call may wait a little for the main thread's next round (see
  // TMainThreadCallQueue::TPostTiming); the order of calls is kept either way.
  bool Queue(std::function<void()> call,
             TMainThreadCallQueue::TPostTiming timing = TMainThreadCallQueue::TPostTiming::Prompt);

  // The calling thread is the one that serves Synchronize and Queue.
  bool OnMainThread() const;

  bool Abandoned() const noexcept { return control_->abandoned->load(); }

  // For destructors: when the thread runs and the object does not free
  // itself, requests the end of the body and waits for the thread (serving
  // synchronous calls on the main thread). Does nothing otherwise, also when
  // called on the thread itself (the object deleting itself).
  void StopAndWait() noexcept;

 private:
  // State shared by the object and its running thread; it outlives the
  // object when the thread deletes it.
  struct TControl {
    std::mutex mutex;
    std::condition_variable finishedCv;
    bool started = false;
    bool finished = false;
    bool freeOnTerminate = false;
    TCancelFlag abandoned = std::make_shared<std::atomic<bool>>(false);
  };

  static void Run(TWorkerThread *self, std::shared_ptr<TControl> control);
  void RequireNotStarted(const char *setting) const;
  bool OnThisThread() const;

  std::shared_ptr<TMainThreadCallQueue> calls_;
  std::shared_ptr<TControl> control_ = std::make_shared<TControl>();
  std::thread thread_;
  std::thread::id threadId_;
  std::atomic<bool> terminated_{false};
  bool idlePriority_ = false;
  bool batchScheduling_ = false;
  std::uint32_t affinityMask_ = 0;
  std::function<void()> onTerminate_;
  std::exception_ptr fatal_;
};

}  // namespace skimbolt
