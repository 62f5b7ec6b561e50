#pragma once
// The update checker of the desktop program: the interactive and silent
// checks, the download, the restart countdown and the install at exit, and
// the first start of a new version. It runs the update threads one at a time
// and shows its dialogs through IUpdateUi. Main thread only; it owns the
// thread it runs and waits for it before starting another.
//
// Nothing downloaded is ever started unless its SHA-256 digest is the one the
// descriptor announced, taken again from the open file that is then started
// (so a file put in its place meanwhile never runs); an installer is started
// with its parameters split into separate arguments, detached from the
// program, never through a shell.

#include <memory>
#include <optional>
#include <string>

#include "update/UpdateDescriptor.h"
#include "update/UpdateDialogs.h"
#include "update/UpdateSettings.h"

namespace skimbolt {

class TMainThreadDispatcher;
class TOptions;
class TRuleLists;
class TUpdateThread;
struct TUpdateStepState;

class TUpdateManager {
 public:
  // `overrides` changes what the options and the build would give (the
  // install folder, the public key, the deadlines).
  TUpdateManager(TOptions &options, TRuleLists &rules, TMainThreadDispatcher &dispatcher, IUpdateUi &ui,
                 TUpdateOverrides overrides = {});
  ~TUpdateManager();
  TUpdateManager(const TUpdateManager &) = delete;
  TUpdateManager &operator=(const TUpdateManager &) = delete;

  // The version bookkeeping of the start-up checks: stores the current
  // version text in "Version"; an older stored version (the first start
  // after an update) runs the post-update step, the same or a newer one the
  // silent check when "AutoUpdate" is on, and a very first start (no stored
  // version) nothing.
  void RunStartupChecks();
  // The "Update" command (interactive) or the start-up check (silent).
  // Without an update server the interactive check says so and the silent
  // one does nothing; without a private install folder both refuse.
  void CheckForUpdates(bool interactive);
  // The first start of a new version: setup progress, rule-list migration,
  // welcome dialog and version history.
  void RunPostUpdateSetup();

  // The close query: with a download waiting for a restart, the countdown
  // runs and the installer starts at its end (true); cancelling it refuses
  // the close (false) and forgets the download. True at once otherwise.
  bool QueryClose();
  // After a normal close: a download waiting for the exit is installed.
  void InstallAtExit();

  bool Downloaded() const noexcept { return downloaded_; }
  bool RestartRequested() const noexcept { return restartRequested_; }
  const std::optional<TUpdateRelease> &FoundRelease() const noexcept { return found_; }
  const std::string &InstallerPathOfDownload() const noexcept { return installerPath_; }
  // The system error of the last installer start (0: started or none tried).
  int LastStartError() const noexcept { return lastStartError_; }

 private:
  std::shared_ptr<TUpdateStepState> Begin(std::unique_ptr<TUpdateThread> thread,
                                          const std::shared_ptr<TUpdateStepState> &state);
  void Finish();
  bool Download(const TUpdateRelease &release, int choice);
  bool StartInstaller();

  TOptions &options_;
  TRuleLists &rules_;
  TMainThreadDispatcher &dispatcher_;
  IUpdateUi &ui_;
  const TUpdateOverrides overrides_;
  std::unique_ptr<TUpdateThread> thread_;
  std::optional<TUpdateRelease> found_;
  std::string installerPath_;
  bool downloaded_ = false;
  bool verified_ = false;
  bool restartRequested_ = false;
  int lastStartError_ = 0;
};

}  // namespace skimbolt
