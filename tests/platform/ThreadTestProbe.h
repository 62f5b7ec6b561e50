#pragma once
// Shared helpers of the thread tests: a probe that records what threads did
// and outlives the objects it watches, and a bounded wait used only to keep a
// faulty build from hanging the test run.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace skimbolt::testing {

// Long enough never to matter on a sound build; a faulty one fails instead of
// hanging.
inline constexpr std::chrono::seconds kHangGuard{20};

class TProbe {
 public:
  void Add(std::string event) {
    {
      std::lock_guard lock(mutex_);
      events_.push_back(std::move(event));
    }
    cv_.notify_all();
  }
  std::vector<std::string> Events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  bool Has(const std::string &event) const {
    std::lock_guard lock(mutex_);
    for (const auto &e : events_)
      if (e == event) return true;
    return false;
  }
  // Waits until `event` was recorded; false after the hang guard.
  bool WaitFor(const std::string &event) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, kHangGuard, [&] {
      for (const auto &e : events_)
        if (e == event) return true;
      return false;
    });
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<std::string> events_;
};

// Polls `condition` until it holds; false after the hang guard.
inline bool Eventually(const std::function<bool()> &condition) {
  const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace skimbolt::testing
