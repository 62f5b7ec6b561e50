#pragma once
// Answers the modal windows of a test, one step per window in the order
// they open: each step gets the real dialog and clicks or types in it.

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace skimbolt::guitest {

class TModalScript {
 public:
  using TStep = std::function<void(QWidget &)>;

  TModalScript() {
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start();
  }
  // Adds a step for the next modal window.
  void Then(TStep step) { steps_.push_back(std::move(step)); }
  // Object names of the modal windows met, in order.
  const std::vector<std::string> &Seen() const { return seen_; }
  bool Done() const { return steps_.empty(); }

 private:
  void Poll() {
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || modal == last_ || !modal->isVisible()) return;
    last_ = modal;
    seen_.push_back(modal->objectName().toStdString());
    if (steps_.empty()) return;
    TStep step = std::move(steps_.front());
    steps_.pop_front();
    // Run the step outside the poll, from the dialog's own loop.
    QTimer::singleShot(0, modal, [step, modal] { step(*modal); });
  }

  QTimer timer_;
  std::deque<TStep> steps_;
  QPointer<QWidget> last_;
  std::vector<std::string> seen_;
};

// Clicks the child button named `name` (a task dialog's "TaskButton6"...).
void Click(QWidget &dialog, const char *name);

}  // namespace skimbolt::guitest
