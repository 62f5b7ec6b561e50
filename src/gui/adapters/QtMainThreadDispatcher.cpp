#include "adapters/QtMainThreadDispatcher.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <string>

namespace skimbolt::gui {

namespace {

// The longest interval a Qt timer takes: its milliseconds are an int.
constexpr long long kLongestTimerMs = std::numeric_limits<int>::max();

using Clock = std::chrono::steady_clock;

const QEvent::Type kServeCallsEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

}  // namespace

void UseQtEventDispatcher() { qputenv("QT_NO_GLIB", "1"); }

// What worker threads reach through the wake handler: a guarded pointer to
// the dispatcher, cleared (under its lock) before the dispatcher goes away.
struct TQtMainThreadDispatcher::TWakeTarget {
  std::mutex mutex;
  QObject *receiver = nullptr;
  std::atomic<bool> scheduled{false};

  void Schedule() {
    // One pending event is enough: it serves every call queued before it runs.
    if (scheduled.exchange(true)) return;
    std::lock_guard lock(mutex);
    if (receiver) QCoreApplication::postEvent(receiver, new QEvent(kServeCallsEvent), Qt::HighEventPriority);
  }
};

TQtMainThreadDispatcher::TQtMainThreadDispatcher(QObject *parent)
    : QObject(parent), wakeTarget_(std::make_shared<TWakeTarget>()) {
  wakeTarget_->receiver = this;
  Calls()->SetWakeHandler([target = wakeTarget_] { target->Schedule(); });
}

TQtMainThreadDispatcher::~TQtMainThreadDispatcher() {
  Shutdown();
  std::lock_guard lock(wakeTarget_->mutex);
  wakeTarget_->receiver = nullptr;
}

void TQtMainThreadDispatcher::RequireMainThread(const char *operation) const {
  if (!IsMainThread()) throw std::logic_error(std::string(operation) + " outside the main thread");
}

bool TQtMainThreadDispatcher::event(QEvent *e) {
  if (e->type() == kServeCallsEvent) {
    wakeTarget_->scheduled = false;
    ServeCalls();
    return true;
  }
  return QObject::event(e);
}

std::size_t TQtMainThreadDispatcher::ServeCalls() {
  if (shutDown_) return 0;
  return Calls()->RunPending();
}

std::size_t TQtMainThreadDispatcher::ProcessEvents() {
  RequireMainThread("ProcessEvents");
  if (shutDown_) return 0;
  std::size_t handled = ServeCalls();
  // Qt does not count its events: report one when any was waiting.
  auto *dispatcher = QAbstractEventDispatcher::instance();
  QCoreApplication::sendPostedEvents();
  if (dispatcher && dispatcher->processEvents(QEventLoop::AllEvents)) ++handled;
  return handled;
}

bool TQtMainThreadDispatcher::RunUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout) {
  RequireMainThread("RunUntil");
  const auto start = Clock::now();
  const bool endless = timeout == kForever;
  ++runDepth_;
  struct TDepth {
    TQtMainThreadDispatcher *self;
    ~TDepth() {
      if (--self->runDepth_ == 0) self->quit_ = false;
    }
  } depth{this};

  // Wakes the wait below at the deadline; a wake-up from a worker (a queued
  // call or Wake) arrives as the serve event.
  // A timer may fire a little early: it is armed again for what is left.
  QTimer deadline;
  deadline.setSingleShot(true);
  deadline.setTimerType(Qt::PreciseTimer);

  for (;;) {
    if (done && done()) return true;
    if (quit_ || shutDown_) return false;
    ServeCalls();
    if (done && done()) return true;
    if (quit_ || shutDown_) return false;
    if (!endless) {
      const auto left = timeout - std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
      if (left <= std::chrono::milliseconds::zero()) return false;
      if (!deadline.isActive())
        deadline.start(static_cast<int>(std::min<long long>(left.count() + 1, kLongestTimerMs)));
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
}

void TQtMainThreadDispatcher::Quit() {
  quit_ = true;
  Wake();
}

void TQtMainThreadDispatcher::Shutdown() {
  RequireMainThread("Shutdown");
  if (shutDown_) return;
  shutDown_ = true;
  for (auto &[id, entry] : timers_) {
    entry.timer->stop();
    entry.timer->deleteLater();
  }
  timers_.clear();
  CloseCalls();
}

TMainThreadDispatcher::TTimerId TQtMainThreadDispatcher::StartTimer(std::chrono::milliseconds interval,
                                                                    std::function<void()> onTimer, TTimerKind kind) {
  RequireMainThread("StartTimer");
  if (!onTimer) throw std::invalid_argument("StartTimer without an event");
  if (shutDown_) return 0;
  const TTimerId id = nextTimerId_++;
  auto *timer = new QTimer(this);
  timer->setTimerType(Qt::PreciseTimer);
  timer->setSingleShot(kind == TTimerKind::SingleShot);
  timer->setInterval(static_cast<int>(std::clamp<long long>(interval.count(), 0, kLongestTimerMs)));
  connect(timer, &QTimer::timeout, this, [this, id] { FireTimer(id); });
  timers_.emplace(id, TTimerEntry{timer, kind == TTimerKind::Repeating, false,
                                  std::make_shared<std::function<void()>>(std::move(onTimer))});
  timer->start();
  return id;
}

void TQtMainThreadDispatcher::FireTimer(TTimerId id) {
  auto it = timers_.find(id);
  if (it == timers_.end() || it->second.running || shutDown_) return;
  auto onTimer = it->second.onTimer;  // the event may stop (erase) its own timer
  if (!it->second.repeating) {
    it->second.timer->deleteLater();
    timers_.erase(it);
    (*onTimer)();
    return;
  }
  it->second.running = true;
  struct TRunningMark {
    TQtMainThreadDispatcher *self;
    TTimerId id;
    ~TRunningMark() {
      auto found = self->timers_.find(id);
      if (found != self->timers_.end()) found->second.running = false;
    }
  } mark{this, id};
  (*onTimer)();
}

bool TQtMainThreadDispatcher::StopTimer(TTimerId id) {
  RequireMainThread("StopTimer");
  auto it = timers_.find(id);
  if (it == timers_.end()) return false;
  it->second.timer->stop();
  it->second.timer->deleteLater();
  timers_.erase(it);
  return true;
}

}  // namespace skimbolt::gui
