#include "platform/MainThreadCallQueue.h"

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

bool TMainThreadCallQueue::Post(std::function<void()> call) {
  std::unique_lock lock(mutex_);
  if (closed_) return false;
  queue_.push_back(TEntry{std::move(call), nullptr, nullptr});
  NotifyQueued(lock);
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
  std::unique_lock lock(mutex_);
  auto ready = [&] { return wakeCount_ != seen || !queue_.empty(); };
  if (deadline == std::chrono::steady_clock::time_point::max()) {
    workCv_.wait(lock, ready);
    return true;
  }
  return workCv_.wait_until(lock, deadline, ready);
}

void TMainThreadCallQueue::SetWakeHandler(std::function<void()> handler) {
  std::lock_guard lock(mutex_);
  if (closed_) return;
  wakeHandler_ = std::make_shared<const std::function<void()>>(std::move(handler));
}

}  // namespace skimbolt
