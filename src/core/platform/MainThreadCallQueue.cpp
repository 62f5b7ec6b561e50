#include "platform/MainThreadCallQueue.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace skimbolt {

// Each synchronous call has its own wake-up, so that finishing one call
// wakes its caller alone, not every walker waiting on the main thread.
struct TMainThreadCallQueue::TSyncSlot {
  std::condition_variable doneCv;
  bool done = false;
  bool ran = false;
  std::exception_ptr error;
};

TMainThreadCallQueue::TMainThreadCallQueue(std::thread::id mainThread) : mainThread_(mainThread) {}

TMainThreadCallQueue::~TMainThreadCallQueue() { Close(); }

void TMainThreadCallQueue::NotifyQueued(std::unique_lock<std::mutex> &lock) {
  ++wakeCount_;
  auto handler = wakeHandler_;
  lock.unlock();
  workCv_.notify_all();
  if (handler && *handler) (*handler)();
}

bool TMainThreadCallQueue::Post(std::function<void()> call, TPostTiming timing) {
  std::unique_lock lock(mutex_);
  if (closed_) return false;
  const bool deferred = timing == TPostTiming::Deferred;
  queue_.push_back(TEntry{std::move(call), nullptr, nullptr, deferred});
  if (!deferred) {
    NotifyQueued(lock);
    return true;
  }
  ++deferredQueued_;
  if (wakeHandler_) {
    // The loop has no wait of ours to shorten: it is told of every call.
    NotifyQueued(lock);
    return true;
  }
  if (deferredQueued_ > 1) return true;  // the main thread knows when to come by already
  deferredDue_ = std::chrono::steady_clock::now() + kDeferredDelay;
  const bool waiting = mainWaiting_;
  lock.unlock();
  // A waiting main thread sets its wait to end by the due time.
  if (waiting) workCv_.notify_all();
  return true;
}

bool TMainThreadCallQueue::CallSync(std::function<void()> call, const TCancelFlag &cancel) {
  if (IsMainThread()) {
    if (Closed() || (cancel && cancel->load())) return false;
    call();
    return true;
  }
  auto slot = std::make_shared<TSyncSlot>();
  {
    std::unique_lock lock(mutex_);
    if (closed_ || (cancel && cancel->load())) return false;
    queue_.push_back(TEntry{std::move(call), slot, cancel});
    NotifyQueued(lock);
  }
  std::exception_ptr error;
  bool ran;
  {
    std::unique_lock lock(mutex_);
    slot->doneCv.wait(lock, [&] { return slot->done; });
    error = std::move(slot->error);
    ran = slot->ran;
  }
  if (error) std::rethrow_exception(error);
  return ran;
}

std::size_t TMainThreadCallQueue::RunPending() {
  if (!IsMainThread()) throw std::logic_error("RunPending outside the main thread");
  std::size_t budget;
  {
    std::lock_guard lock(mutex_);
    budget = queue_.size();
  }
  std::size_t taken = 0;
  for (; budget > 0; --budget) {
    TEntry entry;
    {
      std::lock_guard lock(mutex_);
      if (queue_.empty()) break;
      entry = std::move(queue_.front());
      queue_.pop_front();
      if (entry.deferred) --deferredQueued_;
    }
    ++taken;
    if (!entry.slot) {
      entry.call();
      continue;
    }
    bool ran = false;
    std::exception_ptr error;
    if (!(entry.cancel && entry.cancel->load())) {
      ran = true;
      try {
        entry.call();
      } catch (...) {
        error = std::current_exception();
      }
    }
    // The captured state of the call goes away here, on the main thread,
    // before the waiter is released.
    entry.call = nullptr;
    {
      std::lock_guard lock(mutex_);
      entry.slot->done = true;
      entry.slot->ran = ran;
      entry.slot->error = std::move(error);  // the waiter alone holds it now
    }
    entry.slot->doneCv.notify_one();
  }
  return taken;
}

bool TMainThreadCallQueue::HasPending() const {
  std::lock_guard lock(mutex_);
  return !queue_.empty();
}

void TMainThreadCallQueue::Release(std::deque<TEntry> &entries, std::unique_lock<std::mutex> &lock) {
  for (auto &entry : entries) {
    if (entry.slot) {
      entry.slot->done = true;
      entry.slot->ran = false;
    }
  }
  lock.unlock();
  for (auto &entry : entries)
    if (entry.slot) entry.slot->doneCv.notify_one();
  entries.clear();  // the dropped calls are destroyed without the lock
}

void TMainThreadCallQueue::Cancel(const TCancelFlag &cancel) {
  if (!cancel) return;
  cancel->store(true);
  std::deque<TEntry> cancelled;
  std::unique_lock lock(mutex_);
  for (auto it = queue_.begin(); it != queue_.end();) {
    if (it->slot && it->cancel == cancel) {
      cancelled.push_back(std::move(*it));
      it = queue_.erase(it);
    } else {
      ++it;
    }
  }
  Release(cancelled, lock);
}

void TMainThreadCallQueue::Close() {
  std::unique_lock lock(mutex_);
  closed_ = true;
  std::deque<TEntry> dropped;
  dropped.swap(queue_);
  deferredQueued_ = 0;
  ++wakeCount_;
  wakeHandler_.reset();
  Release(dropped, lock);
  workCv_.notify_all();
}

bool TMainThreadCallQueue::Closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

std::uint64_t TMainThreadCallQueue::WakeCount() const {
  std::lock_guard lock(mutex_);
  return wakeCount_;
}

void TMainThreadCallQueue::Wake() {
  std::unique_lock lock(mutex_);
  NotifyQueued(lock);
}

bool TMainThreadCallQueue::WaitForWork(std::uint64_t seen, std::chrono::steady_clock::time_point deadline) {
  using Clock = std::chrono::steady_clock;
  std::unique_lock lock(mutex_);
  for (;;) {
    if (wakeCount_ != seen || queue_.size() > deferredQueued_) return true;
    // The end of this wait: the deadline, or sooner the due time of the
    // deferred calls (which a deferred call posted meanwhile may bring forward).
    const bool deferred = deferredQueued_ > 0;
    const Clock::time_point until = deferred ? std::min(deadline, deferredDue_) : deadline;
    if (Clock::now() >= until) return deferred && until == deferredDue_;
    mainWaiting_ = true;
    if (until == Clock::time_point::max())
      workCv_.wait(lock);
    else
      workCv_.wait_until(lock, until);
    mainWaiting_ = false;
  }
}

void TMainThreadCallQueue::SetWakeHandler(std::function<void()> handler) {
  std::lock_guard lock(mutex_);
  if (closed_) return;
  wakeHandler_ = std::make_shared<const std::function<void()>>(std::move(handler));
}

}  // namespace skimbolt
