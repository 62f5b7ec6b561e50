// The main window's doors to the options dialog, the update checker, the
// rule manager and the export wizard: each builds its window over the
// engine's stores. Kept apart from the window's own construction.

#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include "adapters/GuiEngine.h"
#include "adapters/QtMainThreadDispatcher.h"
#include "adapters/UpdateUi.h"
#include "analysis/rules/RuleLists.h"
#include "catalog/MessageIds.h"
#include "config/Options.h"
#include "crawl/CrawlDriver.h"
#include "dialogs/OptionsDialog.h"
#include "dialogs/RuleManager.h"
#include "dialogs/TaskDialog.h"
#include "engine/Engine.h"
#include "language/GuiText.h"
#include "platform/ProcessInfo.h"
#include "update/UpdateManager.h"
#include "window/MainWindow.h"

namespace skimbolt::gui {

// Builds the options dialog only on the first call and keeps it in optionsDialog_. Later calls
// reuse that same dialog and the hooks it was given then. RefreshAll runs after ShowOnPage
// whatever the dialog returns, so a cancelled dialog also refreshes the window.
int TMainWindow::ShowOptions(int page, int blink) {
  if (!optionsDialog_) {
    TOptionsDialogModel model(QueryProcessorMasks(), tlsAvailable_,
                              TOptionsDialogModel::TypeEntries(engine_.Core().Extensions()));
    TOptionsDialogHooks hooks;
    // After the options are applied, everything that depends on them is redone. This covers texts,
    // look, view options, recent sessions and the texts of every task dialog already open. A
    // language chosen in the dialog therefore reaches windows that are already showing.
    hooks.Applied = [this] {
      ApplyInterfaceTexts();
      ApplyLookAndFeel();
      ApplyViewOptions();
      RebuildRecentSessions();
      for (auto *dialog : findChildren<TTaskDialog *>()) dialog->ApplyTexts();
      RefreshAll();
    };
    hooks.MoreDetails = [this] { ShowAbout(); };
    hooks.VerifyNow = [this] { updates_->CheckForUpdates(true); };
    optionsDialog_ = new TOptionsDialog(this, engine_.Options(), std::move(model), std::move(hooks));
  }
  const int result = optionsDialog_->ShowOnPage(page, blink, false);
  RefreshAll();
  return result;
}

// Returns true when the action belongs here: Option, Update, or any rule-list command, including
// one refused during a walk. Returns false for any other action so the caller can route it
// elsewhere.
bool TMainWindow::RunDialogCommand(TAction action) {
  using enum TAction;
  // The rule-list commands and the numbers of their lists.
  static constexpr std::pair<TAction, int> kRuleLists[] = {
      {RRedirectFinder, 1},  {RRedirectCleaner, 2}, {RBlackList, 3},     {RWalkerExclusion, 4}, {RWalkerinclusion, 5},
      {RScannerExclusion, 6}, {RScannerInclusion, 7}, {RMail, 8},         {RMailExclusion, 9},   {RMailInclusion, 10},
      {RIMExclusion, 11},    {RIMInclusion, 12},    {RURLExclusion, 13}, {RURLInclusion, 14},   {RMailCleaner, 15},
      {RDotFinder, 16},      {RAtFinder, 17}};
  // Each rule-list command maps to the list number passed to RuleLists().List. For example, RMail
  // opens list 8.
  switch (action) {
    case Option: ShowOptions(0); return true;
    case Update: updates_->CheckForUpdates(true); return true;
    default: break;
  }
  // The table is searched linearly; only the first entry whose command matches is used.
  for (const auto &[command, number] : kRuleLists) {
    if (command != action) continue;
    // Lists are never edited while a walk uses them.
    if (engine_.Core().WalkRunning()) return true;
    // The manager's title is the action's current caption, so it follows the interface language.
    ShowRuleManager(this, engine_.Core().RuleLists().List(number), engine_.Options(), Action(action)->text(),
                    SessionRuleServices(Session()));
    return true;
  }
  return false;
}

// updateUi_ is created before updates_ because the update manager is given a reference to it.
void TMainWindow::BuildUpdateChecker() {
  TUpdateUiHooks hooks;
  // The update manager turns commands off while it works; updateBusy_ records this so
  // UpdateActionStates can disable them.
  hooks.SetCommandsEnabled = [this](bool enabled) {
    updateBusy_ = !enabled;
    UpdateActionStates();
  };
  hooks.ShowBusy = [this](int progress) {
    // A negative progress means the check is over, so the status bar returns to its idle state.
    if (progress < 0) {
      ResetStatusBar();
      return;
    }
    sbState_->setEnabled(true);
    SetStateText(msg::VerifyingUpdates);
    progress_->setValue(progress);
    progress_->show();
  };
  hooks.ShowVersionHistory = [this] { ShowWhatsNew(); };
  // The close is deferred through a zero-delay single shot so it runs from the event loop, after
  // the update manager's call has returned.
  hooks.CloseMainWindow = [this] { QTimer::singleShot(0, this, &QWidget::close); };
  updateUi_ = std::make_unique<TQtUpdateUi>(this, std::move(hooks));
  updates_ = std::make_unique<TUpdateManager>(engine_.Options(), engine_.Core().RuleLists(), engine_.Dispatcher(), *updateUi_);
}

}  // namespace skimbolt::gui
