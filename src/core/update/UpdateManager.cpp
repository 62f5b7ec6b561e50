/*
 * Runs each update step (check, download, countdown, post-update setup) on a worker thread while
 * the main thread shows its dialog through IUpdateUi. Every step gets a new TUpdateStepState,
 * shared between the thread and the progress lambdas that poll it. Begin and Finish keep at most
 * one step thread alive, and fields are read only after Finish has joined it. A check sets found_;
 * a verified download sets installerPath_, verified_ and downloaded_. Either QueryClose (restart
 * with a countdown) or InstallAtExit (download only) then calls StartInstaller.
 */
#include "update/UpdateManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "catalog/MessageIds.h"
#include "config/Options.h"
#include "platform/DetachedProcess.h"
#include "platform/MainThreadDispatcher.h"
#include "platform/Sha256.h"
#include "text/ShellWords.h"
#include "update/StoredVersion.h"
#include "update/UpdateThreads.h"

namespace skimbolt {

namespace {

// Closes a file descriptor when it goes.
struct TOpenFile {
  // -1 means no file is open.
  int fd = -1;
  ~TOpenFile() {
    if (fd >= 0) close(fd);
  }
};

}  // namespace

TUpdateManager::TUpdateManager(TOptions &options, TRuleLists &rules, TMainThreadDispatcher &dispatcher,
                               IUpdateUi &ui, TUpdateOverrides overrides)
    : options_(options), rules_(rules), dispatcher_(dispatcher), ui_(ui), overrides_(std::move(overrides)) {}

TUpdateManager::~TUpdateManager() {
  // A step still running is stopped and joined, so no worker thread is left after the manager is
  // gone.
  if (thread_) {
    thread_->Terminate();
    thread_->WaitFor();
  }
}

std::shared_ptr<TUpdateStepState> TUpdateManager::Begin(std::unique_ptr<TUpdateThread> thread,
                                                        const std::shared_ptr<TUpdateStepState> &state) {
  // Stops and joins any earlier thread before replacing it, so two steps never write at the same
  // time.
  Finish();
  // The progress starts at 0, so no dialog sees the end of an earlier run.
  state->Progress = 0;
  thread_ = std::move(thread);
  thread_->Start();
  return state;
}

void TUpdateManager::Finish() {
  // A second call does nothing.
  if (!thread_) return;
  thread_->Terminate();
  thread_->WaitFor();
  thread_.reset();
}

void TUpdateManager::RunStartupChecks() {
  const std::string stored = options_.GetString("Version");
  const std::string current = CurrentVersionText();
  // Written before comparing, so the next start already sees this version. The comparison uses the
  // copy read above.
  options_.SetParameter("Version", current);
  // A very first start has nothing to set up or to tell: the window alone.
  switch (CompareStoredVersion(stored, current)) {
    case TStoredVersion::Unknown:
      break;
    case TStoredVersion::Older:
      RunPostUpdateSetup();
      break;
    case TStoredVersion::Same:
    // Newer means a stored version above this build's; it is handled like Same.
    case TStoredVersion::Newer:
      if (options_.GetBool("AutoUpdate")) CheckForUpdates(false);
      break;
  }
}

void TUpdateManager::CheckForUpdates(bool interactive) {
  const TUpdateSettings settings = UpdateSettingsFrom(options_, overrides_);
  // Without an update server there is nothing to ask; without a private
  // folder nothing could be downloaded safely. Both are said as they are.
  if (settings.DescriptorUrl.empty()) {
    if (interactive) ui_.ShowMessage(TUpdateDialog::NoServer, 0, {});
    return;
  }
  if (settings.InstallFolder.empty()) {
    // Shown even for the silent check.
    ui_.ShowMessage(TUpdateDialog::Error, msg::UpdateNoPrivateFolder, {});
    return;
  }
  ui_.SetCommandsEnabled(false);
  auto state = std::make_shared<TUpdateStepState>();
  Begin(std::make_unique<TUpdateChecker>(dispatcher_, state, settings), state);
  // The lambda holds its own reference, so the state lives for as long as the dialog polls it.
  const auto progress = [state] { return state->Progress; };
  if (interactive) {
    // After a cancel the thread is stopped and none of its results are read.
    if (!ui_.RunProgress(TUpdateDialog::Verify, progress, true, {})) {
      Finish();
      ui_.SetCommandsEnabled(true);
      return;
    }
  } else {
    ui_.WaitInStatusBar(progress);
  }
  // Joins the thread before any field it wrote is read.
  Finish();
  if (state->ErrorId) {
    ui_.ShowMessage(TUpdateDialog::Error, state->ErrorId,
                    state->ErrorDetail.empty() ? std::vector<std::string>{} : std::vector<std::string>{state->ErrorDetail});
    ui_.SetCommandsEnabled(true);
    return;
  }
  if (!state->Found) {
    if (interactive) ui_.ShowMessage(TUpdateDialog::NoUpdate, 0, {});
    ui_.SetCommandsEnabled(true);
    return;
  }
  found_ = state->Found;
  const bool installAllowed = !found_->Sha256.empty();
  const int choice = ui_.AskDownload(*found_, installAllowed, installAllowed ? 0 : msg::UpdateNoDigest);
  // Goes on only for DownloadOnly, or for Install when a digest was announced. Nothing, any other
  // answer, and Install without a digest all stop here.
  if (choice != kUpdateChoiceDownloadOnly && (choice != kUpdateChoiceInstall || !installAllowed)) {
    ui_.SetCommandsEnabled(true);
    return;
  }
  const bool ok = Download(*found_, choice);
  ui_.SetCommandsEnabled(true);
  if (ok && choice == kUpdateChoiceInstall) {
    // QueryClose acts only while this flag is set, together with downloaded_.
    restartRequested_ = true;
    ui_.CloseMainWindow();
  }
}

bool TUpdateManager::Download(const TUpdateRelease &release, int choice) {
  // The settings are read again and the folder checked again, because they may have changed while
  // the offer was open.
  const TUpdateSettings settings = UpdateSettingsFrom(options_, overrides_);
  if (settings.InstallFolder.empty()) {
    ui_.ShowMessage(TUpdateDialog::Error, msg::UpdateNoPrivateFolder, {});
    return false;
  }
  const std::string suffix(choice == kUpdateChoiceInstall ? kInstallerSuffix : kInstallerSuffixNoRestart);
  auto state = std::make_shared<TUpdateStepState>();
  Begin(std::make_unique<TUpdateDownloader>(dispatcher_, state, settings, release, suffix), state);
  const bool completed = ui_.RunProgress(TUpdateDialog::Download, [state] { return state->Progress; }, true, {});
  Finish();
  // A cancelled download ends quietly.
  if (!completed) return false;
  // Only the first failure that applies is reported: folder, then digest, then download.
  if (state->FolderErrorId) {
    ui_.ShowMessage(TUpdateDialog::Error, state->FolderErrorId, {settings.InstallFolder});
    return false;
  }
  if (state->DigestMismatch) {
    ui_.ShowMessage(TUpdateDialog::NotStarted, msg::UpdateDigestMismatch, {});
    return false;
  }
  if (state->DownloadFailed) {
    ui_.ShowMessage(TUpdateDialog::Error, msg::UpdateDownloadFailed, {});
    return false;
  }
  // Kept even when unverified, so the message can show where the file is.
  installerPath_ = state->InstallerPath;
  verified_ = state->Verified;
  if (!verified_) {
    // Kept for the user to look at; never started.
    ui_.ShowMessage(TUpdateDialog::NotStarted, msg::UpdateDownloadOnly, {installerPath_});
    return false;
  }
  // Set only for a verified download, so StartInstaller's own checks can pass.
  downloaded_ = true;
  return true;
}

bool TUpdateManager::QueryClose() {
  // true lets the window close.
  if (!downloaded_ || !restartRequested_) return true;
  auto state = std::make_shared<TUpdateStepState>();
  // Set before the thread starts: the waiter counts it down and the footer lambda reads it.
  state->RemainingSeconds = UpdateSettingsFrom(options_, overrides_).RestartSeconds;
  Begin(std::make_unique<TUpdateWaiter>(dispatcher_, state, state->RemainingSeconds), state);
  const bool completed = ui_.RunProgress(
      TUpdateDialog::Wait, [state] { return state->Progress; }, true, [state] { return state->RemainingSeconds; });
  Finish();
  // After a cancelled countdown both flags are cleared, so neither this method nor InstallAtExit
  // starts the installer. Returning false keeps the window open.
  if (!completed) {
    ui_.ShowMessage(TUpdateDialog::Aborted, 0, {});
    downloaded_ = false;
    restartRequested_ = false;
    return false;
  }
  StartInstaller();
  // Cleared whether or not the start succeeded, so the installer is tried only once.
  downloaded_ = false;
  return true;
}

void TUpdateManager::InstallAtExit() {
  // Only the download-only case, where no restart was asked for.
  if (!downloaded_ || restartRequested_) return;
  StartInstaller();
  downloaded_ = false;
}

bool TUpdateManager::StartInstaller() {
  // 0 on success, EINVAL for unreadable parameters, EPERM when the file check fails, otherwise
  // what StartDetachedProcessFromFile returns.
  lastStartError_ = 0;
  // Nothing verified to start: returns false without any message.
  if (!verified_ || !found_ || installerPath_.empty()) return false;
  // Parameters are split as a shell would split them, without expansion. An open quote or a
  // trailing backslash gives none.
  const auto arguments = SplitShellWords(found_->Parameters);
  if (!arguments) {
    lastStartError_ = EINVAL;
    ui_.ShowMessage(TUpdateDialog::NotStarted, msg::UpdateBadParameters, {found_->Parameters});
    return false;
  }
  // The file that runs is the file checked here: opened without following a
  // link, a file of this user that no one else may write to, its digest
  // taken from the open file, and started from that same open file.
  TOpenFile file;
  // O_NOFOLLOW makes the open fail when the last path component is a symbolic link. O_CLOEXEC
  // keeps the descriptor out of other programs this process starts.
  file.fd = open(installerPath_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  struct stat info {};
  // A regular file, owned by the effective user, with no write permission for group or others.
  const bool fileOk = file.fd >= 0 && fstat(file.fd, &info) == 0 && S_ISREG(info.st_mode) &&
                      info.st_uid == geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
  // The digest is computed only when the file checks pass.
  if (!fileOk || Sha256HexOfOpenFile(file.fd) != found_->Sha256) {
    lastStartError_ = EPERM;
    ui_.ShowMessage(TUpdateDialog::NotStarted, msg::UpdateInstallerChanged, {installerPath_});
    return false;
  }
  // Starts from the same descriptor whose contents were hashed.
  lastStartError_ = StartDetachedProcessFromFile(file.fd, installerPath_, *arguments);
  if (lastStartError_ != 0) ui_.ShowMessage(TUpdateDialog::NotStarted, msg::UpdateCannotStart, {installerPath_});
  return lastStartError_ == 0;
}

void TUpdateManager::RunPostUpdateSetup() {
  ui_.SetCommandsEnabled(false);
  auto state = std::make_shared<TUpdateStepState>();
  Begin(std::make_unique<TUpdateUpdater>(dispatcher_, state, rules_), state);
  // Not cancellable, so its answer is ignored.
  ui_.RunProgress(TUpdateDialog::Setup, [state] { return state->Progress; }, false, {});
  Finish();
  ui_.ShowMessage(TUpdateDialog::Success, 0, {CurrentVersionText()});
  ui_.ShowVersionHistory();
  ui_.SetCommandsEnabled(true);
}

}  // namespace skimbolt
