/*
 * Shows the update checker's steps as task dialogs on the main thread. Each dialog's texts, icon
 * and object name follow from its kind through SetTexts, DialogIcon and UpdateDialogName, with
 * message ids from UpdateDialogTexts. Progress is pulled, not pushed: RunProgress and
 * WaitInStatusBar poll the checker's callback from a Qt timer every kPollMs milliseconds inside a
 * modal loop, and a value above 100 means the step has ended. What the main window must do goes
 * through hooks, each skipped when unset.
 */
#include "adapters/UpdateUi.h"

#include <QAbstractButton>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

#include "catalog/MessageCatalog.h"
#include "catalog/MessageIds.h"
#include "dialogs/TaskDialog.h"
#include "language/GuiText.h"
#include "update/UpdateDescriptor.h"

namespace skimbolt::gui {

namespace {

// Poll interval in milliseconds, shared by both progress loops.
constexpr int kPollMs = 50;

QString Formatted(int id, const std::vector<std::string> &arguments) {
  // Only the first two arguments reach the text; any further ones are dropped.
  switch (arguments.size()) {
    case 0: return DialogText(id);
    case 1: return DialogText(id, {arguments[0]});
    default: return DialogText(id, {arguments[0], arguments[1]});
  }
}

TTaskIcon DialogIcon(TUpdateDialog dialog) {
  switch (dialog) {
    case TUpdateDialog::Offer:
    case TUpdateDialog::Success:
    case TUpdateDialog::NoUpdate:
    case TUpdateDialog::NoServer:
    case TUpdateDialog::Aborted: return TTaskIcon::Information;
    case TUpdateDialog::Wait: return TTaskIcon::Warning;
    case TUpdateDialog::Error:
    case TUpdateDialog::NotStarted: return TTaskIcon::Error;
    // Kinds not listed, such as Verify, Download and Setup, get no icon.
    default: return TTaskIcon::None;
  }
}

void SetTexts(TTaskDialog &dialog, TUpdateDialog kind) {
  const TUpdateDialogTexts texts = UpdateDialogTexts(kind);
  dialog.setObjectName(QString::fromLatin1(UpdateDialogName(kind)));
  dialog.SetTitle(Label(texts.TitleId));
  // A zero id means the kind has no such text, and that part is left unset.
  if (texts.InstructionId) dialog.SetInstruction(DialogText(texts.InstructionId));
  if (texts.ContentId) dialog.SetPlainContent(DialogText(texts.ContentId));
  dialog.SetIcon(DialogIcon(kind));
}

}  // namespace

const char *UpdateDialogName(TUpdateDialog dialog) {
  switch (dialog) {
    case TUpdateDialog::Verify: return "VerifyUpdateDlg";
    case TUpdateDialog::Offer: return "UpdateDownloadDlg";
    case TUpdateDialog::Download: return "DownloadUpdateDlg";
    case TUpdateDialog::Wait: return "WaitUpdateDlg";
    case TUpdateDialog::Aborted: return "AbortedUpdateDlg";
    case TUpdateDialog::Setup: return "UpdateUpdateDlg";
    case TUpdateDialog::Success: return "SuccessUpdateDialog";
    case TUpdateDialog::Error: return "ErrorUpdateDlg";
    case TUpdateDialog::NoUpdate: return "NoUpdateDlg";
    case TUpdateDialog::NotStarted: return "NotStartedUpdateDlg";
    case TUpdateDialog::NoServer: return "NoServerUpdateDlg";
  }
  // Reached only with a value outside the named kinds, since every case returns.
  return "UpdateDlg";
}

TQtUpdateUi::TQtUpdateUi(QWidget *parent, TUpdateUiHooks hooks) : parent_(parent), hooks_(std::move(hooks)) {}

void TQtUpdateUi::SetCommandsEnabled(bool enabled) {
  if (hooks_.SetCommandsEnabled) hooks_.SetCommandsEnabled(enabled);
}

bool TQtUpdateUi::RunProgress(TUpdateDialog kind, const std::function<int()> &progress, bool cancellable,
                              const std::function<int()> &footer) {
  TTaskDialog dialog(parent_);
  SetTexts(dialog, kind);
  dialog.SetProgressVisible(true);
  dialog.SetButtons(cancellable ? std::vector<int>{kTaskCancel} : std::vector<int>{});
  const int footerId = UpdateDialogTexts(kind).FooterId;
  // Set once progress passes 100. After that, polling stops touching the footer and the progress
  // bar.
  bool done = false;
  const auto poll = [&] {
    if (done) return;
    if (footer && footerId) dialog.SetFooter(DialogText(footerId, {footer()}));
    const int value = progress();
    // Example: 101 ends the step and sets done. A value of -5 shows as 0, and 100 shows as full
    // but keeps polling.
    if (value > 100) {
      done = true;
      dialog.SetProgress(kTaskProgressDone);
    } else {
      dialog.SetProgress(std::clamp(value, 0, 100));
    }
  };
  // Set once before the first poll, so the footer is not blank for the first interval.
  if (footer && footerId) dialog.SetFooter(DialogText(footerId, {footer()}));
  // The dialog shows at least until the first poll, even when the step has
  // already ended.
  QTimer timer;
  timer.setInterval(kPollMs);
  QObject::connect(&timer, &QTimer::timeout, &dialog, poll);
  timer.start();
  // A dialog that cannot be cancelled is never closed by Escape or the frame:
  // only the progress closes it.
  int result = kTaskCancel;
  // A dialog that cannot be cancelled is re-executed whenever it returns before the end. A
  // cancellable one leaves on any return.
  while (true) {
    result = dialog.Execute();
    if (result == kTaskProgressDone || done || cancellable) break;
  }
  timer.stop();
  // Reports whether progress ended, not which button closed the dialog. A cancel before the end
  // gives false.
  return done;
}

void TQtUpdateUi::WaitInStatusBar(const std::function<int()> &progress) {
  QEventLoop loop;
  QTimer timer;
  timer.setInterval(kPollMs);
  QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
    const int value = progress();
    if (hooks_.ShowBusy) hooks_.ShowBusy(std::clamp(value, 0, 100));
    // A value above 100 shows as 100 in the busy text and also ends the loop.
    if (value > 100) loop.quit();
  });
  timer.start();
  // A step that is already over skips the loop entirely. Otherwise the first poll above 100 quits
  // it.
  if (progress() <= 100) loop.exec();
  // -1 clears the busy text, however the wait ended.
  if (hooks_.ShowBusy) hooks_.ShowBusy(-1);
}

int TQtUpdateUi::AskDownload(const TUpdateRelease &release, bool installAllowed, int reasonId) {
  TTaskDialog dialog(parent_);
  SetTexts(dialog, TUpdateDialog::Offer);
  QString content = DialogText(UpdateDialogTexts(TUpdateDialog::Offer).ContentId, {release.DisplayName});
  // The reason is appended only when installing is not allowed and a reason id is given.
  if (!installAllowed && reasonId) content += QStringLiteral("\n\n") + DialogText(reasonId);
  // The release name comes from the update server: plain text, never markup.
  dialog.SetPlainContent(content);
  dialog.SetFooter(DialogText(UpdateDialogTexts(TUpdateDialog::Offer).FooterId));
  dialog.SetButtons({});
  const int install = dialog.AddCommandLink(DialogText(msg::UpdateInstallLink));
  dialog.AddCommandLink(DialogText(msg::DownloadOnlyDownloadNew));
  dialog.AddCommandLink(DialogText(msg::DoNothingDoNot));
  if (!installAllowed)
    if (auto *link = dialog.findChild<QAbstractButton *>(QStringLiteral("CommandLink%1").arg(install))) link->setEnabled(false);
  const int result = dialog.Execute();
  // A disallowed install becomes doing nothing. Any result other than install or download-only
  // also means nothing.
  if (result == kUpdateChoiceInstall && !installAllowed) return kUpdateChoiceNothing;
  if (result == kUpdateChoiceInstall || result == kUpdateChoiceDownloadOnly) return result;
  return kUpdateChoiceNothing;
}

void TQtUpdateUi::ShowMessage(TUpdateDialog kind, int messageId, const std::vector<std::string> &arguments) {
  TTaskDialog dialog(parent_);
  SetTexts(dialog, kind);
  // A nonzero messageId replaces the kind's default content. When both are zero, no content is
  // set.
  const int content = messageId ? messageId : UpdateDialogTexts(kind).ContentId;
  // The arguments come from the update server or the system (release
  // parameters, paths, the TLS library's reason): plain text, never markup.
  if (content) dialog.SetPlainContent(Formatted(content, arguments));
  dialog.SetButtons({kTaskOk});
  dialog.Execute();
}

void TQtUpdateUi::ShowVersionHistory() {
  if (hooks_.ShowVersionHistory) hooks_.ShowVersionHistory();
}

void TQtUpdateUi::CloseMainWindow() {
  if (hooks_.CloseMainWindow) hooks_.CloseMainWindow();
}

}  // namespace skimbolt::gui
