// The main window during a long operation and at the end of a stopped walk:
// the ribbon off, the operation's state text and image, its progress in the
// status bar with repaints between steps; after a user Stop, the bar shown
// full for a moment before it goes.

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "adapters/GuiEngine.h"
#include "catalog/MessageIds.h"
#include "crawl/CrawlDriver.h"
#include "language/GuiText.h"
#include "widgets/Icons.h"
#include "window/MainWindow.h"

namespace skimbolt::gui {

namespace {

// Pending window messages run at most this often while an operation reports
// its steps: often enough for a live bar, seldom enough not to slow a large
// session down.
constexpr std::chrono::milliseconds kProgressPaintInterval{40};
// How long the full bar stays after a stopped walk before it is hidden.
constexpr int kStopBarHoldMs = 250;

}  // namespace

TBusyDisplay BusyDisplay(TBusyWork work) {
  using enum TAction;
  switch (work) {
    case TBusyWork::OpeningSession: return {msg::OpeningSessionFileProgress, OpenSession, true};
    case TBusyWork::SavingSession: return {msg::SavingSessionFileProgress, SaveSession, true};
    case TBusyWork::CopyingSites: return {msg::CopyingSelection, CopySite, true};
    case TBusyWork::CuttingSites: return {msg::CuttingSelection, CutSite, true};
    case TBusyWork::PastingSites: return {msg::PastingSelection, PasteSite, true};
    case TBusyWork::Exporting: return {msg::BuildingExporting, ExportSiteAsText, true};
    case TBusyWork::AddingSites: return {0, ImportSiteAsText, false};
    case TBusyWork::None: break;
  }
  return {0, About, false};
}

void TMainWindow::SetLongWork(TBusyWork work) {
  const bool starting = busyWork_ == TBusyWork::None && work != TBusyWork::None;
  const bool ending = busyWork_ != TBusyWork::None && work == TBusyWork::None;
  if (starting) {
    // What the state field showed, for the end of the work.
    savedState_ = {stateText_, sbStateIcon_->pixmap(), sbState_->isEnabled()};
  }
  busyWork_ = work;
  longWork_ = work != TBusyWork::None;
  UpdateActionStates();
  if (longWork_) {
    const TBusyDisplay display = BusyDisplay(work);
    shownProgress_ = -1;
    stopBarHeld_ = false;
    if (display.TextId) {
      SetStateText(display.TextId);
      sbStateIcon_->setPixmap(ActionIcon(display.Image).pixmap(16, 16));
      sbState_->setEnabled(true);
    }
    progress_->setRange(0, display.Counted ? 100 : 0);
    progress_->setValue(0);
    progress_->show();
    sbState_->repaint();
    return;
  }
  if (!ending) return;
  progress_->setRange(0, 100);
  progress_->setValue(100);
  progress_->hide();
  SetStateText(savedState_.Text.Id, savedState_.Text.Percent);
  sbStateIcon_->setPixmap(savedState_.Icon);
  sbState_->setEnabled(savedState_.Enabled);
  UpdateStatusBar();
}

void TMainWindow::ShowLongWorkProgress(double percent) { ShowLongWorkProgress(percent, 100); }

void TMainWindow::ShowLongWorkProgress(double position, double maximum) {
  if (busyWork_ == TBusyWork::None || !BusyDisplay(busyWork_).Counted) return;
  const int top = std::max(1, static_cast<int>(std::lround(maximum)));
  const int value = std::clamp(static_cast<int>(std::lround(position)), 0, top);
  if (progress_->maximum() != top) {
    // An export of two passes runs its bar to 200.
    progress_->setRange(0, top);
    shownProgress_ = -1;
  }
  if (value == shownProgress_) return;
  shownProgress_ = value;
  progress_->setValue(value);
  const auto now = std::chrono::steady_clock::now();
  if (value < top && now - lastProgressPaint_ < kProgressPaintInterval) return;
  lastProgressPaint_ = now;
  progress_->repaint();
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TMainWindow::ShowStopEnded() {
  if (!progress_->isVisible() || stopBarHeld_) return;
  // The termination bar ends full, stays a moment, then goes.
  stopBarHeld_ = true;
  progress_->setRange(0, 100);
  progress_->setValue(100);
  progress_->repaint();
  QTimer::singleShot(kStopBarHoldMs, this, [this] {
    stopBarHeld_ = false;
    if (busyWork_ == TBusyWork::None && !WalkActive()) progress_->hide();
  });
}

}  // namespace skimbolt::gui
