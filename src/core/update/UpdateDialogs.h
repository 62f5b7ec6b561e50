#pragma once
// The dialogs of the update checker and the interface through which it shows
// them. The checker owns the interface; the desktop program implements it
// with task dialogs, the tests with a scripted one. Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "catalog/MessageIds.h"

namespace skimbolt {

struct TUpdateRelease;

enum class TUpdateDialog : int {
  Verify = 0,      // checking: progress, Cancel
  Offer = 1,       // a newer release: three command links
  Download = 2,    // downloading: progress, Cancel
  Wait = 3,        // restart countdown: progress with the remaining seconds, Cancel
  Aborted = 4,     // the countdown was cancelled
  Setup = 5,       // the first start of a new version: progress only
  Success = 6,     // welcome
  Error = 7,       // server unreachable or download failed
  NoUpdate = 8,
  NotStarted = 9,  // a download that will not be started, and why
  NoServer = 10,   // no update server is set: nothing can be checked
};

// The catalog ids of a dialog's texts; 0 where the dialog has no such text.
struct TUpdateDialogTexts {
  int TitleId = msg::OnlineUpdate;
  int InstructionId = 0;
  int ContentId = 0;
  int FooterId = 0;
};
TUpdateDialogTexts UpdateDialogTexts(TUpdateDialog dialog);

// The choices of the offer dialog (its command links).
inline constexpr int kUpdateChoiceInstall = 100;
inline constexpr int kUpdateChoiceDownloadOnly = 101;
inline constexpr int kUpdateChoiceNothing = 102;

class IUpdateUi {
 public:
  virtual ~IUpdateUi() = default;

  // The ribbon's commands, off while an update step runs.
  virtual void SetCommandsEnabled(bool enabled) = 0;
  // Shows a progress dialog until `progress()` passes 100 (true) or the user
  // cancels it (false; only when `cancellable`). Keeps serving the main
  // thread's events meanwhile. `footer()` gives the footer's argument where
  // the dialog has one (the countdown's remaining seconds).
  virtual bool RunProgress(TUpdateDialog dialog, const std::function<int()> &progress, bool cancellable,
                           const std::function<int()> &footer) = 0;
  // The silent check: the status bar shows the busy text with `progress()`
  // while the events are served, until it passes 100.
  virtual void WaitInStatusBar(const std::function<int()> &progress) = 0;
  // The offer of `release`; answers one of the choices. Without
  // `installAllowed`, only downloading (or nothing) may be chosen, and
  // `reasonId` is the catalog text that says why.
  virtual int AskDownload(const TUpdateRelease &release, bool installAllowed, int reasonId) = 0;
  // A dialog with an OK button. `messageId` overrides the dialog's content
  // where it is not 0; `arguments` fill its %s / %d.
  virtual void ShowMessage(TUpdateDialog dialog, int messageId, const std::vector<std::string> &arguments) = 0;
  // The version history, after the welcome dialog.
  virtual void ShowVersionHistory() = 0;
  // Closes the main window (after a download chosen with a restart).
  virtual void CloseMainWindow() = 0;
};

}  // namespace skimbolt
