#pragma once
// The main-thread dispatcher of the desktop program, over the Qt event loop.
//
// Calls from worker threads (posted or synchronous) are served by the Qt loop
// of the thread that built the dispatcher, also inside modal dialogs and
// nested loops: a queued call wakes the loop with one coalesced Qt event.
// Timers are Qt timers whose event is never re-entered by a nested loop.
// RunUntil runs the Qt loop (window events included) until its condition
// holds, so a main thread that waits for walkers keeps serving them and keeps
// the window alive.
//
// Event dispatcher: the program runs Qt's own Unix dispatcher (QT_NO_GLIB set
// before the QApplication is built, see UseQtEventDispatcher): the GLib one
// does not fire timers inside a loop nested in a timer event, which would stall
// a Stop that waits for walkers from the thread manager's tick.
//
// Ownership: the program owns the dispatcher; worker threads keep only its
// call queue. Shutdown (or the destructor) stops the timers, refuses further
// calls and releases every waiting synchronous call; no lock is held while a
// call runs. Build it after the QApplication, destroy it before.

#include <QObject>

#include <atomic>
#include <map>
#include <memory>

#include "platform/MainThreadDispatcher.h"

class QTimer;

namespace skimbolt::gui {

// Chooses Qt's own event dispatcher; call before the QApplication is built.
void UseQtEventDispatcher();

class TQtMainThreadDispatcher final : public QObject, public TMainThreadDispatcher {
  Q_OBJECT
 public:
  explicit TQtMainThreadDispatcher(QObject *parent = nullptr);
  ~TQtMainThreadDispatcher() override;

  std::size_t ProcessEvents() override;
  bool RunUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout = kForever) override;
  TTimerId StartTimer(std::chrono::milliseconds interval, std::function<void()> onTimer,
                      TTimerKind kind = TTimerKind::Repeating) override;
  bool StopTimer(TTimerId id) override;
  bool TimerActive(TTimerId id) const { return timers_.count(id) > 0; }

  // Any thread: every running RunUntil returns false as soon as it can.
  void Quit();
  // Main thread; idempotent. See the note at the top.
  void Shutdown();
  bool IsShutDown() const noexcept { return shutDown_; }

 protected:
  bool event(QEvent *event) override;

 private:
  struct TWakeTarget;
  struct TTimerEntry {
    QTimer *timer = nullptr;
    bool repeating = true;
    bool running = false;
    std::shared_ptr<std::function<void()>> onTimer;
  };

  void RequireMainThread(const char *operation) const;
  void FireTimer(TTimerId id);
  std::size_t ServeCalls();

  std::shared_ptr<TWakeTarget> wakeTarget_;
  std::map<TTimerId, TTimerEntry> timers_;
  TTimerId nextTimerId_ = 1;
  std::atomic<bool> quit_{false};
  int runDepth_ = 0;
  bool shutDown_ = false;
};

}  // namespace skimbolt::gui
