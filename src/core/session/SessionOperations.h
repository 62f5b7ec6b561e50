#pragma once
// The session commands: new, open, add, save and save as a session file, the
// recent sessions, copy, cut, paste and re-inject sites through the
// clipboard, and the import of site lists. The session's state (current file
// and description) lives here; the sites, the identifiers and the options
// are the program's. Dialogs, file choices and the clipboard are reached
// through interfaces, so the same logic serves the desktop program, the
// command-line program and the tests. Main thread only.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "crawl/Program.h"
#include "session/Clipboard.h"
#include "session/SessionDialogs.h"
#include "session/UrlList.h"
#include "session/VORXClipBoardManager.h"
#include "session/VORXFormat.h"

namespace skimbolt {

class TSessionOperations {
 public:
  // `program` must give the options, the sites, the identifiers, the
  // statistics and the add-site operation. None of the references is owned.
  TSessionOperations(TProgram &program, ISessionDialogs &dialogs, IClipboard &clipboard);

  // Runs at every reset, after the session's own state is cleared (the walk
  // flags of the crawl driver, the views, the log).
  void SetOnReset(std::function<void()> onReset) { onReset_ = std::move(onReset); }
  // Told of every step of a read or a write of sites (file or clipboard),
  // 0 to 100.
  void SetOnProgress(std::function<void(double)> onProgress);

  // The file last opened or saved; empty for a new session.
  const std::string &CurrentFile() const noexcept { return currentFile_; }
  const TSessionDescription &Description() const noexcept { return description_; }
  // True while a command reads or writes sites.
  bool OperationRunning() const noexcept { return running_; }
  // The manager of the clipboard, for the rule editor's hold and restore.
  TVORXClipBoardManager &ClipboardManager() { return clipboard_; }

  // ---- Commands ----
  // When the close question allows, a new empty session.
  void NewSession();
  // Open dialog, then LoadSession; false when cancelled or failed.
  bool OpenSession();
  // Open dialog, then AppendSession.
  bool AddSession();
  // SaveSessionTo the current file, or SaveSessionAs without one.
  bool SaveSession();
  // Save dialog; ".vorx" appended when the name does not hold it; SaveSessionTo.
  bool SaveSessionAs();
  // A recent session: the file-not-found message when it is gone, else
  // LoadSession when the close question allows.
  bool OpenRecentSession(const std::string &path);
  // At start-up with "AutoOpenSession": the first recent session.
  bool OpenLastSessionAtStartup();
  // Keeps only the first recent session.
  void DeleteMRU();
  bool CopySite();
  bool CutSite();
  // Pastes at the first selected row (the selection is cleared), or appends.
  // Returns the sites added.
  std::size_t PasteSite();
  // The same URLs back as new queued sites with one set of options.
  bool ReinjectSite();
  // Open dialog, then ImportSitesFromFile.
  bool ImportSiteAsText();

  // ---- Routines ----
  // The state of a new session.
  void ResetSession();
  // Replaces the session by the file's; the settings when the settings
  // question says so. The file is parsed whole first: on failure the
  // session is left as it was and the error shown. A file loaded only
  // after repair is kept beside itself ("name.vorx.bak") before it is first
  // saved over.
  bool LoadSession(const std::string &path);
  // Adds the file's sites to the session.
  bool AppendSession(const std::string &path);
  // Writes the session; the settings when the settings question says so.
  bool SaveSessionTo(const std::string &path);
  // One site per item of `text` cut at `separator`, all with the options
  // chosen once in the site dialog; true when every item was added.
  bool ImportSiteList(const std::string &caption, std::string_view text, char separator);
  // One site per line of the text file (a regular file of at most
  // kUrlListMaxBytes); the import error when it cannot be read. Lines that
  // are not http or https addresses are never offered as sites; the notice
  // says how many lines were left out and why.
  bool ImportSitesFromFile(const std::string &path);

  // The questions on opening and saving (by "OpenWarningMode" and "SaveWarningMode").
  bool AskApplySettings();
  bool AskSaveSettings();

 private:
  // The notification rule: shown while its option and the master switch
  // allow; the check box silences it.
  void Notify(std::string_view option, int titleId, int instructionId, int contentId, int checkBoxId);
  void Notify(std::string_view option, int titleId, int instructionId, const std::string &content, int checkBoxId);
  bool ImportItems(const std::string &caption, const std::vector<TUrlListItem> &items);
  void ShowLoadError(TVORXError error);
  void ShowSaveError();
  bool LoadInto(const std::string &path, bool append);
  TFileDialogRequest SessionDialog(int titleId, bool open) const;
  void RememberFolder(const std::string &path);

  // A command that reads or writes sites.
  class TRunning {
   public:
    explicit TRunning(bool &flag) : flag_(flag) { flag_ = true; }
    ~TRunning() { flag_ = false; }
    TRunning(const TRunning &) = delete;
    TRunning &operator=(const TRunning &) = delete;

   private:
    bool &flag_;
  };

  TProgram &program_;
  ISessionDialogs &dialogs_;
  TVORXClipBoardManager clipboard_;
  std::function<void()> onReset_;
  std::function<void(double)> onProgress_;
  std::string currentFile_;
  // The current file when it was opened only after repair; kept beside
  // itself before it is first saved over.
  std::string damagedFile_;
  TSessionDescription description_;
  bool running_ = false;
};

// The content text id of the load error dialog for an error code.
int SessionLoadErrorContentId(TVORXError error);

}  // namespace skimbolt
