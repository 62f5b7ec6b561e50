/*
 * Keeps one process-wide installed call queue behind a mutex. Each dispatcher creates its own
 * queue when constructed. On destruction it uninstalls that queue, but only while it is still the
 * installed one, and then closes it so that waiting workers are released.
 */
#include "platform/MainThreadDispatcher.h"

#include <mutex>

namespace skimbolt {

namespace {

std::mutex installMutex;
std::shared_ptr<TMainThreadCallQueue> installedCalls;

}  // namespace

TMainThreadDispatcher::TMainThreadDispatcher() : calls_(std::make_shared<TMainThreadCallQueue>()) {}

TMainThreadDispatcher::~TMainThreadDispatcher() {
  {
    std::lock_guard lock(installMutex);
    // Comparing first leaves in place a queue that another dispatcher installed later.
    if (installedCalls == calls_) installedCalls.reset();
  }
  calls_->Close();
}

void TMainThreadDispatcher::Install(const TMainThreadDispatcher *dispatcher) {
  std::lock_guard lock(installMutex);
  installedCalls = dispatcher ? dispatcher->calls_ : nullptr;
}

std::shared_ptr<TMainThreadCallQueue> TMainThreadDispatcher::InstalledCalls() {
  std::lock_guard lock(installMutex);
  return installedCalls;
}

}  // namespace skimbolt
