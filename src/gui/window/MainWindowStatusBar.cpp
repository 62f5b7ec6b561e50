// The main window's status bar: the walk's time, the identifiers found, the
// state text (kept as a catalog id, so that a switch of language rewrites it)
// and the progress bar.

#include "window/MainWindow.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>

#include "adapters/GuiEngine.h"
#include "analysis/im/ImResults.h"
#include "catalog/MessageIds.h"
#include "engine/Engine.h"
#include "language/GuiText.h"
#include "language/InterfaceLanguage.h"
#include "widgets/Icons.h"
#include "widgets/Ribbon.h"

namespace skimbolt::gui {

namespace {

using enum TAction;

// Formats the time as h:mm:ss, with unpadded hours that do not wrap and with truncated fractions
// of a second. For example, 3725 s gives "1:02:05", and 90000 s gives "25:00:00".
QString ElapsedText(std::chrono::milliseconds elapsed) {
  const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
  return QStringLiteral("%1:%2:%3")
      .arg(seconds / 3600)
      .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
      .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

// Puts time, found count and state, each an icon plus a text, in one box, then a hidden progress
// bar, then permanent buttons. It uses Action() and ribbon_, so BuildActions and BuildRibbon must
// run first.
void TMainWindow::BuildStatusBar() {
  QStatusBar *bar = statusBar();
  bar->setSizeGripEnabled(true);
  auto *stateBox = new QWidget(bar);
  // Wide enough for the usual texts; a longer one (French) widens it.
  stateBox->setMinimumWidth(479);
  auto *stateLayout = new QHBoxLayout(stateBox);
  stateLayout->setContentsMargins(4, 0, 4, 0);
  // The stretch factors are 1, 2 and 2, so the found and state texts get twice the spare width
  // that the time gets.
  auto field = [&](QLabel *&icon, QLabel *&text, const char *name, int stretch) {
    icon = new QLabel(stateBox);
    text = new QLabel(stateBox);
    text->setObjectName(QString::fromLatin1(name));
    stateLayout->addWidget(icon);
    stateLayout->addWidget(text, stretch);
  };
  field(sbTimeIcon_, sbTime_, "SBTime", 1);
  field(sbFoundIcon_, sbFound_, "SBFound", 2);
  field(sbStateIcon_, sbState_, "SBState", 2);
  bar->addWidget(stateBox);
  progress_ = new QProgressBar(bar);
  progress_->setObjectName(QStringLiteral("StatusProgressBar"));
  progress_->setRange(0, 100);
  progress_->setMaximumWidth(200);
  progress_->hide();
  bar->addWidget(progress_, 1);
  auto button = [&](QAction *action) {
    auto *b = new QToolButton(bar);
    b->setDefaultAction(action);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Both the log and result toggles and the view-style buttons go into statusButtons_, so
    // ApplyInterfaceTexts can name them and the ribbon's tip setting covers them.
    statusButtons_.push_back(b);
    bar->addPermanentWidget(b);
    return b;
  };
  button(Action(ShowLogForm));
  button(Action(ShowResultBox));
  refreshMenu_ = new QMenu(this);
  refreshTitle_ = refreshMenu_->addSection(QString());
  for (TAction a : {RefreshHigh, RefreshMedium, RefreshLow}) refreshMenu_->addAction(Action(a));
  refreshButton_ = new QToolButton(bar);
  refreshButton_->setObjectName(QStringLiteral("RefreshSpeed"));
  refreshButton_->setMenu(refreshMenu_);
  refreshButton_->setPopupMode(QToolButton::InstantPopup);
  refreshButton_->setIcon(ActionIcon(RefreshMedium));
  refreshButton_->setAutoRaise(true);
  bar->addPermanentWidget(refreshButton_);
  auto *styles = new QWidget(bar);
  styles->setFixedWidth(98);
  auto *stylesLayout = new QHBoxLayout(styles);
  stylesLayout->setContentsMargins(0, 0, 0, 0);
  stylesLayout->setSpacing(0);
  for (TAction a : {ViewStyleIcon, ViewStyleSmallIcon, ViewStyleList, ViewStyleReport}) {
    auto *b = new QToolButton(styles);
    b->setDefaultAction(Action(a));
    b->setAutoRaise(true);
    statusButtons_.push_back(b);
    stylesLayout->addWidget(b);
  }
  bar->addPermanentWidget(styles);
  for (QToolButton *b : statusButtons_) ribbon_->FollowTipSetting(b);
  ribbon_->FollowTipSetting(refreshButton_);
}

// The id and percent are stored rather than the text, so ShowStateText can redraw them in a new
// language.
void TMainWindow::SetStateText(int id, int percent) {
  stateText_ = {id, percent};
  ShowStateText();
}

void TMainWindow::ShowStateText() {
  // An id of 0 leaves the field's current text untouched.
  if (stateText_.Id == 0) return;
  // A negative percent shows the label alone.
  if (stateText_.Percent < 0) {
    sbState_->setText(Label(stateText_.Id));
    return;
  }
  // For example, a percent of 42 is passed as "42%", in the locale's figures, as the label's
  // argument.
  const QString percent = LocalizedFigureText(QString::number(stateText_.Percent) + QLatin1Char('%'));
  sbState_->setText(Label(stateText_.Id, {FromQ(percent)}));
}

// The cases are checked in order: a running or stopping walk, then a long operation, then a
// just-reset session, then a user stop, then a walk that ended by itself.
void TMainWindow::UpdateStatusBar() {
  // The status line reads the walk's figures (time, launches, the stop's
  // progress) from the crawl driver, read only.
  const TCrawlDriver &driver = engine_.Core().WalkFigures();
  auto icon = [this](QLabel *label, QStyle::StandardPixmap pixmap) {
    label->setPixmap(style()->standardIcon(pixmap).pixmap(16, 16));
  };
  const QString found = FormatCount(static_cast<long long>(engine_.Ims().Count())) + Label(msg::ImSFound);
  sbState_->setToolTip(QString());
  sbStateIcon_->setToolTip(QString());
  if (driver.SessionRunning() || driver.SessionStopping()) {
    // A walk has begun, so later idle updates must not fall back to "Ready".
    sessionJustReset_ = false;
    sbTime_->setText(ElapsedText(driver.Elapsed()));
    sbFound_->setText(found);
    sbTime_->setEnabled(true);
    sbFound_->setEnabled(true);
    icon(sbTimeIcon_, QStyle::SP_BrowserReload);
    icon(sbFoundIcon_, QStyle::SP_FileDialogContentsView);
    sbState_->setEnabled(true);
    if (driver.SessionStopping()) {
      // A negative StopProgress shows as 0 in the text; the bar clamps it to 0..100.
      SetStateText(msg::TerminatingThreads, std::max(0, driver.StopProgress()));
      sbStateIcon_->setPixmap(ActionIcon(Stop).pixmap(16, 16));
      progress_->show();
      progress_->setValue(std::clamp(driver.StopProgress(), 0, 100));
    } else {
      SetStateText(msg::StatusWalking);
      sbStateIcon_->setPixmap(ActionIcon(Execute).pixmap(16, 16));
      progress_->hide();
    }
    return;
  }
  // A long operation shows its own state and progress (MainWindowBusy.cpp).
  if (busyWork_ != TBusyWork::None) return;
  if (sessionJustReset_) {
    ResetStatusBar();
    return;
  }
  if (driver.SessionAborted()) {
    // Stopped by the user: the session stays interrupted until Reinject or
    // a new session, and the state says so with the ways on in its tip.
    ShowStopEnded();
    sbTime_->setEnabled(false);
    sbFound_->setEnabled(false);
    sbFound_->setText(found);
    SetStateText(msg::Interrupted);
    sbState_->setToolTip(Label(msg::InterruptedTip));
    sbStateIcon_->setToolTip(sbState_->toolTip());
    sbStateIcon_->setPixmap(ActionIcon(Stop).pixmap(16, 16));
    sbState_->setEnabled(true);
    return;
  }
  // A walk that ended by itself: the last display stays, the count follows.
  progress_->hide();
  sbFound_->setText(found);
}

// Returns to the idle "Ready" state. The bar is set to 0 before it is hidden, so its next show
// starts empty.
void TMainWindow::ResetStatusBar() {
  sbTime_->clear();
  sbFound_->clear();
  sbTime_->setEnabled(false);
  sbFound_->setEnabled(false);
  sbTimeIcon_->clear();
  sbFoundIcon_->clear();
  SetStateText(msg::Ready);
  sbState_->setEnabled(false);
  sbStateIcon_->setPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(16, 16));
  progress_->setValue(0);
  progress_->hide();
}

}  // namespace skimbolt::gui
