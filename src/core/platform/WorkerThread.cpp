#include "platform/WorkerThread.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "platform/MainThreadDispatcher.h"
#include "platform/ProcessInfo.h"

namespace skimbolt {

TWorkerThread::TWorkerThread() : calls_(TMainThreadDispatcher::InstalledCalls()) {}

TWorkerThread::TWorkerThread(const TMainThreadDispatcher &dispatcher) : calls_(dispatcher.Calls()) {}

TWorkerThread::TWorkerThread(std::shared_ptr<TMainThreadCallQueue> calls) : calls_(std::move(calls)) {}

TWorkerThread::~TWorkerThread() { StopAndWait(); }

void TWorkerThread::StopAndWait() noexcept {
  // A free-on-terminate or abandoned thread is detached and deletes the
  // object itself: nothing to wait for.
  if (!thread_.joinable() || OnThisThread()) return;
  Terminate();
  for (bool waited = false; !waited;) {
    try {
      waited = WaitFor();
    } catch (...) {
      // A posted call failed while we served calls: go on waiting.
    }
  }
}

void TWorkerThread::RequireNotStarted(const char *setting) const {
  std::lock_guard lock(control_->mutex);
  if (control_->started) throw std::logic_error(std::string(setting) + " after Start");
}

bool TWorkerThread::OnThisThread() const {
  std::lock_guard lock(control_->mutex);
  return control_->started && threadId_ == std::this_thread::get_id();
}

void TWorkerThread::SetFreeOnTerminate(bool on) {
  std::lock_guard lock(control_->mutex);
  if (control_->started) throw std::logic_error("SetFreeOnTerminate after Start");
  control_->freeOnTerminate = on;
}

bool TWorkerThread::FreeOnTerminate() const {
  std::lock_guard lock(control_->mutex);
  return control_->freeOnTerminate;
}

void TWorkerThread::SetIdlePriority(bool on) {
  RequireNotStarted("SetIdlePriority");
  idlePriority_ = on;
}

void TWorkerThread::SetBatchScheduling(bool on) {
  RequireNotStarted("SetBatchScheduling");
  batchScheduling_ = on;
}

void TWorkerThread::SetAffinityMask(std::uint32_t mask) {
  RequireNotStarted("SetAffinityMask");
  affinityMask_ = mask;
}

void TWorkerThread::SetOnTerminate(std::function<void()> onTerminate) {
  RequireNotStarted("SetOnTerminate");
  onTerminate_ = std::move(onTerminate);
}

void TWorkerThread::Start() {
  // The lock is held until the thread handle is stored (and detached): the
  // thread cannot finish and delete the object before that, because it takes
  // the same lock at its end.
  std::lock_guard lock(control_->mutex);
  if (control_->started) throw std::logic_error("Start of a started thread");
  thread_ = std::thread(&TWorkerThread::Run, this, control_);
  threadId_ = thread_.get_id();
  control_->started = true;
  if (control_->freeOnTerminate) thread_.detach();
}

void TWorkerThread::Run(TWorkerThread *self, std::shared_ptr<TControl> control) {
  if (self->idlePriority_)
    SetCurrentThreadIdlePriority();
  else if (self->batchScheduling_)
    SetCurrentThreadBatchScheduling();
  if (self->affinityMask_ != 0) SetCurrentThreadAffinityMask(self->affinityMask_);
  try {
    self->Execute();
  } catch (...) {
    self->fatal_ = std::current_exception();
  }
  if (self->onTerminate_ && !control->abandoned->load()) {
    try {
      self->Synchronize(self->onTerminate_);
    } catch (...) {
      // An exception of the on-terminate event does not leave the thread.
    }
  }
  auto calls = self->calls_;
  bool deleteSelf;
  {
    std::lock_guard lock(control->mutex);
    control->finished = true;
    deleteSelf = control->freeOnTerminate || control->abandoned->load();
  }
  control->finishedCv.notify_all();
  // From here on the object belongs to its owner again, unless it is ours.
  if (deleteSelf) delete self;
  // A main thread waiting for this thread in its event loop tests again.
  if (calls) calls->Wake();
}

bool TWorkerThread::Synchronize(std::function<void()> call) {
  bool ran = calls_ && calls_->CallSync(std::move(call), control_->abandoned);
  if (!ran) Terminate();
  return ran;
}

bool TWorkerThread::Queue(std::function<void()> call, TMainThreadCallQueue::TPostTiming timing) {
  if (!calls_) {
    Terminate();
    return false;
  }
  TCancelFlag abandoned = control_->abandoned;
  if (calls_->IsMainThread()) {
    if (calls_->Closed() || abandoned->load()) {
      Terminate();
      return false;
    }
    call();
    return true;
  }
  const bool queued = !abandoned->load() && calls_->Post([abandoned, call = std::move(call)] {
    // Runs on the main thread, where Abandon sets the flag: no race.
    if (!abandoned->load()) call();
  }, timing);
  if (!queued) Terminate();
  return queued;
}

bool TWorkerThread::OnMainThread() const { return calls_ && calls_->IsMainThread(); }

bool TWorkerThread::Finished() const {
  std::lock_guard lock(control_->mutex);
  return control_->finished;
}

bool TWorkerThread::WaitFor(std::chrono::milliseconds timeout) {
  using Clock = std::chrono::steady_clock;
  {
    std::lock_guard lock(control_->mutex);
    if (!control_->started) return true;
    if (control_->freeOnTerminate || control_->abandoned->load())
      throw std::logic_error("WaitFor on a thread that frees itself");
    if (threadId_ == std::this_thread::get_id()) throw std::logic_error("WaitFor from the thread itself");
  }
  const auto now = Clock::now();
  const auto room = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::time_point::max() - now);
  const auto deadline = timeout >= room ? Clock::time_point::max() : now + timeout;

  if (calls_ && calls_->IsMainThread()) {
    // Serve the calls the body may be waiting on; its end wakes us.
    for (;;) {
      const auto seen = calls_->WakeCount();
      calls_->RunPending();
      {
        std::lock_guard lock(control_->mutex);
        if (control_->finished) break;
      }
      if (!calls_->WaitForWork(seen, deadline) && Clock::now() >= deadline) {
        std::lock_guard lock(control_->mutex);
        if (!control_->finished) return false;
        break;
      }
    }
  } else {
    std::unique_lock lock(control_->mutex);
    auto finished = [&] { return control_->finished; };
    if (deadline == Clock::time_point::max()) {
      control_->finishedCv.wait(lock, finished);
    } else if (!control_->finishedCv.wait_until(lock, deadline, finished)) {
      return false;
    }
  }
  if (thread_.joinable()) thread_.join();
  return true;
}

void TWorkerThread::Abandon() {
  std::shared_ptr<TMainThreadCallQueue> calls = calls_;
  TCancelFlag abandoned = control_->abandoned;
  bool deleteNow = false;
  {
    std::lock_guard lock(control_->mutex);
    if (control_->started && threadId_ == std::this_thread::get_id())
      throw std::logic_error("Abandon from the thread itself");
    Terminate();
    abandoned->store(true);
    if (!control_->started) {
      deleteNow = true;
    } else if (control_->finished) {
      // The body has ended and the thread will not delete the object: the
      // thread is past every wait, so joining it is quick.
      deleteNow = !control_->freeOnTerminate;
    } else if (thread_.joinable()) {
      thread_.detach();
    }
  }
  if (deleteNow) {
    if (thread_.joinable()) thread_.join();
    delete this;
  }
  // Release a synchronous call the body is waiting in.
  if (calls) calls->Cancel(abandoned);
}

}  // namespace skimbolt
