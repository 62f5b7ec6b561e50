#pragma once
// The update checker's dialogs as task dialogs: the progress dialogs (closed
// by the checker's progress passing 100, or cancelled), the offer with its
// three command links, the restart countdown in the footer, the notices, and
// the silent check's busy text in the status bar. What it needs of the main
// window comes through hooks. Main thread.

#include <QPointer>
#include <QWidget>

#include <functional>

#include "update/UpdateDialogs.h"

namespace skimbolt::gui {

struct TUpdateUiHooks {
  std::function<void(bool)> SetCommandsEnabled;
  // The status bar's busy text with the progress (0..100); -1 clears it.
  std::function<void(int)> ShowBusy;
  std::function<void()> ShowVersionHistory;
  std::function<void()> CloseMainWindow;
};

// The object name of a dialog's task dialog ("VerifyUpdateDlg"...).
const char *UpdateDialogName(TUpdateDialog dialog);

class TQtUpdateUi final : public IUpdateUi {
 public:
  TQtUpdateUi(QWidget *parent, TUpdateUiHooks hooks);

  void SetCommandsEnabled(bool enabled) override;
  bool RunProgress(TUpdateDialog dialog, const std::function<int()> &progress, bool cancellable,
                   const std::function<int()> &footer) override;
  void WaitInStatusBar(const std::function<int()> &progress) override;
  int AskDownload(const TUpdateRelease &release, bool installAllowed, int reasonId) override;
  void ShowMessage(TUpdateDialog dialog, int messageId, const std::vector<std::string> &arguments) override;
  void ShowVersionHistory() override;
  void CloseMainWindow() override;

 private:
  QPointer<QWidget> parent_;
  TUpdateUiHooks hooks_;
};

}  // namespace skimbolt::gui
