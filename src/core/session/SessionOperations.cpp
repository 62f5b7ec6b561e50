/*
 * Carries out the session commands: new, open, add, save and save-as of session files, the
 * recent-session list, copy, cut and paste of sites, and importing site lists from text. Each
 * command asks the user through ISessionDialogs, works on the program's options, site list,
 * statistics and site adder, and reports failures with catalog texts. Loads and saves use a
 * TVORXFileManager made for that call, given the progress listener set by SetOnProgress.
 * currentFile_ and damagedFile_ carry state from a load to later saves: a repaired file gets its
 * damaged original copied aside before the first save over it.
 */
#include "session/SessionOperations.h"

#include <filesystem>
#include <system_error>

#include "analysis/im/ImResults.h"
#include "catalog/MessageCatalog.h"
#include "catalog/MessageIds.h"
#include "config/Options.h"
#include "crawl/SessionStatistics.h"
#include "crawl/SiteAdder.h"
#include "crawl/SiteList.h"
#include "platform/AsciiText.h"
#include "platform/BoundedFileRead.h"
#include "platform/FileReplace.h"
#include "session/UrlList.h"
#include "session/VORXFileManager.h"
#include "text/AnsiText.h"

namespace skimbolt {
namespace {

constexpr int kBytesPerMegabyte = 1 << 20;

// The content text of a file that could not be read whole (not one of
// the session reader's own codes).
std::string UnreadableFileContent(TBoundedReadOutcome outcome, std::size_t limit) {
  // TooLarge states the limit in whole units of 1 << 20 bytes, rounded down by integer division,
  // so a limit of 10485760 bytes shows 10; any outcome other than NotAFile and TooLarge gets the
  // generic not-readable text.
  switch (outcome) {
    case TBoundedReadOutcome::NotAFile: return GetCatalogText(msg::FileNotRegular);
    case TBoundedReadOutcome::TooLarge:
      return FormatCatalog(GetCatalogText(msg::FileTooLarge), {static_cast<int>(limit / kBytesPerMegabyte)});
    default: return GetCatalogText(msg::FileNotReadableNo);
  }
}

// Picks a name for a copy of a damaged session file: "s.vorx.bak" when free, else "s.vorx.2.bak",
// "s.vorx.3.bak" and so on; a failed existence check counts as free. After 98 names the search
// stops and "s.vorx.99.bak" is answered untested; copy_file with copy_options::none then fails if
// it exists.
std::string DamagedBackupPath(const std::string &path) {
  std::error_code error;
  std::string candidate = path + ".bak";
  for (int n = 2; n < 100 && std::filesystem::exists(candidate, error); ++n)
    candidate = path + "." + std::to_string(n) + ".bak";
  return candidate;
}

}  // namespace

// Repairable and Truncated both read as a damaged session; any other code, None included, gets the
// generic not-readable text.
int SessionLoadErrorContentId(TVORXError error) {
  switch (error) {
    case TVORXError::NotASession: return msg::FileNotProductEven;
    case TVORXError::Repairable:
    case TVORXError::Truncated: return msg::SessionCorrupted;
    default: return msg::FileNotReadableNo;
  }
}

// program_ and dialogs_ are kept by reference, so both must outlive this object; clipboard_ wraps
// the given clipboard together with the program's options.
TSessionOperations::TSessionOperations(TProgram &program, ISessionDialogs &dialogs, IClipboard &clipboard)
    : program_(program), dialogs_(dialogs), clipboard_(*program.Options, clipboard) {}

// The listener is kept for the file managers of later loads and saves, and handed to the clipboard
// helper at once.
void TSessionOperations::SetOnProgress(std::function<void(double)> onProgress) {
  onProgress_ = std::move(onProgress);
  clipboard_.SetProgressListener(onProgress_);
}

void TSessionOperations::Notify(std::string_view option, int titleId, int instructionId, int contentId,
                                int checkBoxId) {
  Notify(option, titleId, instructionId, GetCatalogText(contentId), checkBoxId);
}

// The notice is shown only while its own option is on. With "CheckForAlert" on it carries a check
// box and the option is stored as the box's negation, so checking it silences the notice; with it
// off no box is shown and the option stays as it was.
void TSessionOperations::Notify(std::string_view option, int titleId, int instructionId, const std::string &content,
                                int checkBoxId) {
  TOptions &options = *program_.Options;
  if (!options.GetBool(option)) return;
  const bool master = options.GetBool("CheckForAlert");
  TAlertTexts texts;
  texts.Title = GetCatalogText(titleId);
  texts.Instruction = GetCatalogText(instructionId);
  texts.Content = content;
  if (master) texts.CheckBox = GetCatalogText(checkBoxId);
  const bool checked = dialogs_.ShowNotice(texts);
  if (master) options.SetParameter(option, !checked);
}

void TSessionOperations::ShowLoadError(TVORXError error) {
  dialogs_.ShowError(CatalogAlertTexts(msg::SessionManager, msg::UnableReadFile, SessionLoadErrorContentId(error)));
}

void TSessionOperations::ShowSaveError() {
  dialogs_.ShowError(CatalogAlertTexts(msg::SessionManager, msg::UnableSaveFile, msg::FileNotWritablePlease));
}

// A title id of 0 leaves the title empty; open dialogs require an existing file, save dialogs
// confirm replacing one.
TFileDialogRequest TSessionOperations::SessionDialog(int titleId, bool open) const {
  TFileDialogRequest request;
  request.Title = titleId != 0 ? GetCatalogText(titleId) : std::string();
  request.Filter = GetCatalogText(msg::SessionFileFilter);
  request.Folder = program_.Options->GetString("FavoriteDir");
  request.MustExist = open;
  request.ConfirmReplace = !open;
  return request;
}

void TSessionOperations::RememberFolder(const std::string &path) {
  // Keeps the folder with its trailing slash: "/home/u/a.vorx" gives "/home/u/", and a path
  // without "/" gives "./". Only "/" is taken as a separator.
  const auto slash = path.find_last_of('/');
  program_.Options->SetParameter("FavoriteDir", slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1));
}

// Mode 1 applies the file's settings without asking, mode 0 asks, and any other value loads the
// sites only.
bool TSessionOperations::AskApplySettings() {
  switch (program_.Options->GetInt("OpenWarningMode")) {
    case 1: return true;
    case 0: {
      TAlertTexts texts =
          CatalogAlertTexts(msg::SessionManager, msg::OpeningSessionFileInstruction, msg::AboutOpenSessionFile);
      const std::vector<std::string> links{GetCatalogText(msg::LoadSitesAndSettingsLink), GetCatalogText(msg::LoadOnlySitesLink)};
      return dialogs_.AskChoice(texts, links) == kChoiceWithSettings;
    }
    default: return false;
  }
}

// Same three modes as AskApplySettings, read from "SaveWarningMode".
bool TSessionOperations::AskSaveSettings() {
  switch (program_.Options->GetInt("SaveWarningMode")) {
    case 1: return true;
    case 0: {
      TAlertTexts texts =
          CatalogAlertTexts(msg::SessionManager, msg::SavingSessionFileInstruction, msg::AboutSaveSessionFile);
      const std::vector<std::string> links{GetCatalogText(msg::SaveSitesAndSettingsLink), GetCatalogText(msg::SaveOnlySitesLink)};
      return dialogs_.AskChoice(texts, links) == kChoiceWithSettings;
    }
    default: return false;
  }
}

// Members of the program that are null are skipped; onReset_ runs last, when everything is already
// empty.
void TSessionOperations::ResetSession() {
  currentFile_.clear();
  damagedFile_.clear();
  description_ = TSessionDescription();
  if (program_.ImResults) program_.ImResults->Clear();
  if (program_.Sites) program_.Sites->Clear();
  if (program_.Statistics) program_.Statistics->ResetStatistics();
  if (onReset_) onReset_();
}

void TSessionOperations::NewSession() {
  if (dialogs_.ConfirmCloseSession()) ResetSession();
}

// With append false the session is replaced, with true the file's sites are added to it;
// Repairable files load only when "TryToCorrectVORX" is on.
bool TSessionOperations::LoadInto(const std::string &path, bool append) {
  TOptions &options = *program_.Options;
  TVORXFileManager manager(options);
  manager.SetProgressListener(onProgress_);
  const bool repair = options.GetBool("TryToCorrectVORX");
  bool loaded = false;
  bool refused = false;
  {
    // The error and repair dialogs below are all shown after this guarded block has ended.
    TRunning running(running_);
    // The whole file is read and parsed first: a file that cannot be loaded
    // leaves the session as it was.
    const TVORXError read = manager.ReadFile(path);
    // Example: a Repairable file with repair off is not loadable, so nothing is changed and the
    // error reports a damaged session.
    const bool loadable = read == TVORXError::None || (read == TVORXError::Repairable && repair);
    bool apply = loadable && manager.HasSettings() && AskApplySettings();
    if (loadable && !repair) {
      // Without repair a site the add-site operation refuses fails the
      // load: that is known before the session is touched, with the
      // settings of the file applied first as the sites are added with them.
      if (apply) manager.ApplySettings(manager.Document());
      // The settings are already applied, so LoadDocument must not apply them a second time.
      apply = false;
      refused = !manager.TakesEverySite(manager.Document(), *program_.SiteAdder);
    }
    if (loadable && !refused) {
      // The reset comes only after the file was read and checked, so a failed read keeps the old
      // session.
      if (!append) ResetSession();
      TSiteList::TBulkAdd bulk(*program_.Sites);
      loaded = manager.LoadDocument(apply, *program_.SiteAdder, repair);
    }
  }
  // A refused site is reported as a damaged session: with repair off a Repairable code never
  // counts as ok.
  const TVORXError error = refused ? TVORXError::Repairable : manager.ErrorCode();
  const bool ok = loaded && (error == TVORXError::None || (error == TVORXError::Repairable && repair));
  if (!ok) {
    // A load that fails after the session was replaced (a refusal the
    // check above could not foresee) does not leave it half loaded.
    if (!append && loaded) ResetSession();
    // A read that did not take the whole file gets the reader's own text instead of the session
    // error text.
    if (manager.ReadOutcome() != TBoundedReadOutcome::Read) {
      dialogs_.ShowError({GetCatalogText(msg::SessionManager),
                          GetCatalogText(msg::UnableReadFile),
                          UnreadableFileContent(manager.ReadOutcome(), kSessionFileMaxBytes),
                          {}});
    } else {
      ShowLoadError(error);
    }
    return false;
  }
  // A replacing load always enters the recent list; an appended file only when "AddToMRU" is on.
  if (!append || options.GetBool("AddToMRU")) options.RecentSessions().Touch(path);
  if (!append) {
    currentFile_ = path;
    description_ = manager.Description;
    // Marking the file as damaged makes the next save over it keep a backup copy first.
    damagedFile_ = error == TVORXError::Repairable ? path : std::string();
  }
  if (error == TVORXError::Repairable) {
    const TVORXDocument &document = manager.Document();
    // The notice names the backup that DamagedBackupPath would choose at this moment, file name
    // only.
    const std::string content = FormatCatalog(
        GetCatalogText(msg::SessionRepairedContent),
        {static_cast<int>(document.Sites.size()), static_cast<int>(document.RecoveredSites),
         static_cast<int>(document.RepairedOptions), static_cast<int>(document.LostSiteBlocks),
         static_cast<int>(document.RefusedSites), std::filesystem::path(DamagedBackupPath(path)).filename().string()});
    Notify("AlertOnCorrectVORX", msg::SessionManager, msg::SessionRepaired, content, msg::DoNotInformNext);
  }
  return true;
}

bool TSessionOperations::LoadSession(const std::string &path) { return LoadInto(path, false); }

bool TSessionOperations::AppendSession(const std::string &path) { return LoadInto(path, true); }

bool TSessionOperations::SaveSessionTo(const std::string &path) {
  // The file opened needed repair: before it is replaced, the damaged
  // original is kept beside it, so what the repair left out is not lost.
  std::error_code same;
  // Existence is tested first because equivalent reports an error, and so false here, for a
  // missing path; a save to any other file needs no backup.
  if (!damagedFile_.empty() && std::filesystem::exists(path, same) &&
      std::filesystem::equivalent(path, damagedFile_, same)) {
    const std::string backup = DamagedBackupPath(damagedFile_);
    std::error_code copied;
    if (!std::filesystem::copy_file(damagedFile_, backup, std::filesystem::copy_options::none, copied)) {
      TAlertTexts texts = CatalogAlertTexts(msg::SessionManager, msg::UnableSaveFile, msg::SessionBackupFailed);
      texts.Content = FormatCatalog(texts.Content, {backup});
      dialogs_.ShowError(texts);
      return false;
    }
    // Cleared after one successful copy, so later saves over the same file make no more backups.
    damagedFile_.clear();
  }
  TVORXFileManager manager(*program_.Options);
  manager.SetProgressListener(onProgress_);
  manager.Description = description_;
  {
    TRunning running(running_);
    // AskSaveSettings is evaluated here, so its question is asked while the guard is held.
    manager.SaveToFile(path, *program_.Sites, AskSaveSettings());
  }
  if (manager.ErrorCode() != TVORXError::None) {
    ShowSaveError();
    return false;
  }
  program_.Options->RecentSessions().Touch(path);
  currentFile_ = path;
  return true;
}

bool TSessionOperations::OpenSession() {
  if (!dialogs_.ConfirmCloseSession()) return false;
  const auto path = dialogs_.ChooseOpenFile(SessionDialog(58, true));
  if (!path) return false;
  RememberFolder(*path);
  return LoadSession(*path);
}

bool TSessionOperations::AddSession() {
  const auto path = dialogs_.ChooseOpenFile(SessionDialog(58, true));
  if (!path) return false;
  RememberFolder(*path);
  return AppendSession(*path);
}

// With no file remembered (new or reset session) Save behaves as Save As.
bool TSessionOperations::SaveSession() { return currentFile_.empty() ? SaveSessionAs() : SaveSessionTo(currentFile_); }

bool TSessionOperations::SaveSessionAs() {
  auto path = dialogs_.ChooseSaveFile(SessionDialog(0, false));
  if (!path) return false;
  RememberFolder(*path);
  // The test is case-insensitive and looks anywhere in the name: "a.VORX" and "a.vorx.txt" stay as
  // typed, "a.txt" becomes "a.txt.vorx".
  if (LowerAsciiText(*path).find(".vorx") == std::string::npos) *path += ".vorx";
  return SaveSessionTo(*path);
}

bool TSessionOperations::OpenRecentSession(const std::string &path) {
  // Only a file that is gone is "not found"; a folder or a device in its
  // place is refused by the reader with its own message.
  std::error_code error;
  // Checked before the close confirmation, so a missing file never costs the user the open
  // session; a failed existence check also counts as not found.
  if (!std::filesystem::exists(path, error)) {
    const std::filesystem::path file(path);
    TAlertTexts texts = CatalogAlertTexts(msg::SessionManager, msg::FileNotFound, msg::UnableFindSessionFile);
    texts.Content = FormatCatalog(texts.Content, {file.filename().string(), file.parent_path().string()});
    dialogs_.ShowError(texts);
    return false;
  }
  if (!dialogs_.ConfirmCloseSession()) return false;
  return LoadSession(path);
}

bool TSessionOperations::OpenLastSessionAtStartup() {
  TMRUList &recent = program_.Options->RecentSessions();
  // Either the option being off or an empty list answers false without any dialog; otherwise the
  // list's first entry is opened.
  if (!program_.Options->GetBool("AutoOpenSession") || recent.Count() == 0) return false;
  return OpenRecentSession(recent.Item(0)->Path);
}

void TSessionOperations::DeleteMRU() { program_.Options->RecentSessions().KeepFirst(); }

bool TSessionOperations::CopySite() {
  TRunning running(running_);
  return clipboard_.CopyToClipboard(*program_.Sites) == TVORXError::None;
}

bool TSessionOperations::CutSite() {
  TRunning running(running_);
  return clipboard_.CutToClipboard(*program_.Sites) == TVORXError::None;
}

std::size_t TSessionOperations::PasteSite() {
  TSiteList &sites = *program_.Sites;
  // Example: with rows 2 and 4 selected the paste goes in at row 2 and both selections are
  // cleared; with none selected kAppendRow is passed.
  std::ptrdiff_t position = kAppendRow;
  for (std::size_t i = 0; i < sites.Count(); ++i) {
    if (!sites.Row(i).Selected) continue;
    if (position == kAppendRow) position = static_cast<std::ptrdiff_t>(i);
    sites.Row(i).Selected = false;
    sites.Row(i).Changed();
  }
  std::size_t added = 0;
  {
    TRunning running(running_);
    TSiteList::TBulkAdd bulk(sites);
    added = clipboard_.PasteFromClipboard(*program_.SiteAdder, position);
  }
  // Even with a clipboard error the count of sites added is returned.
  if (clipboard_.ErrorCode() != TVORXError::None)
    Notify("AlertOnDataFormat", msg::ClipBoard, msg::UnablePasteData, msg::DataClipboardCouldNot, msg::DoNotShowAlert);
  return added;
}

bool TSessionOperations::ReinjectSite() {
  if (!dialogs_.ConfirmCloseSession()) return false;
  std::string text;
  // Each caption is followed by a tab, so rows "a" and "b" give "a\tb\t"; they are collected
  // before ResetSession empties the list.
  for (std::size_t i = 0; i < program_.Sites->Count(); ++i) text += program_.Sites->Row(i).Caption + '\t';
  ResetSession();
  // Re-imported like a text import, so every caption passes the site dialog and the add-site
  // checks again.
  return ImportSiteList(GetCatalogText(msg::Reinject), text, '\t');
}

bool TSessionOperations::ImportSiteList(const std::string &caption, std::string_view text, char separator) {
  return ImportItems(caption, SplitUrlList(text, separator));
}

bool TSessionOperations::ImportItems(const std::string &caption, const std::vector<TUrlListItem> &items) {
  const auto capabilities = CreateCapabilities(*program_.Options);
  // On Cancel the capabilities stay as created from the options, and the import still runs with
  // them.
  dialogs_.EditSitesOptions(caption, *capabilities);
  int known = 0;
  int notWeb = 0;
  int unreadable = 0;
  {
    TRunning running(running_);
    TSiteList::TBulkAdd bulk(*program_.Sites);
    for (const TUrlListItem &item : items) {
      if (item.Kind == TUrlListItemKind::NotWeb) {
        ++notWeb;
      } else if (item.Kind == TUrlListItemKind::Unreadable) {
        ++unreadable;
      } else if (!program_.SiteAdder->AddSite(false, false, false, kAppendRow, 0, *capabilities, item.Text)) {
        // A refusal for a site already present counts as known; every other refusal counts with
        // the unreadable lines.
        ++(program_.SiteAdder->LastRefusal() == TAddSiteRefusal::SiteKnown ? known : unreadable);
      }
    }
  }
  const int left = known + notWeb + unreadable;
  // True only when every line was added; example: 2 known and 1 not-web line give left 3, a notice
  // naming both reasons, and false.
  if (left == 0) return true;
  // Why lines were left out: a site already in the session is no fault of
  // the file's format.
  std::string content = FormatCatalog(GetCatalogText(msg::ImportLeftOut), {left});
  const std::pair<int, int> reasons[] = {
      {known, msg::ImportKnown}, {notWeb, msg::ImportNotWeb}, {unreadable, msg::ImportUnreadable}};
  for (const auto &[count, id] : reasons) {
    // Reasons with a count of zero are left out of the text.
    if (count > 0) content += "\\n" + FormatCatalog(GetCatalogText(id), {count});
  }
  content += "\\n";
  Notify("AlertOnIncompleteImport", msg::SitesImporting, msg::FilePartiallyImported, content, msg::DoNotShowAlert);
  return false;
}

bool TSessionOperations::ImportSitesFromFile(const std::string &path) {
  std::string bytes;
  // Any outcome other than a full read shows an error and imports nothing.
  const TBoundedReadResult read = ReadBoundedFile(path, kUrlListMaxBytes, bytes);
  if (!read.Ok()) {
    dialogs_.ShowError({GetCatalogText(msg::SitesImporting),
                        GetCatalogText(msg::UnableReadFile),
                        UnreadableFileContent(read.Outcome, kUrlListMaxBytes),
                        {}});
    return false;
  }
  return ImportItems(GetCatalogText(msg::SitesImporting), ReadUrlList(bytes));
}

bool TSessionOperations::ImportSiteAsText() {
  // Same folder handling as the session dialogs, but with the text-file filter and no default
  // suffix.
  TFileDialogRequest request;
  request.Title = GetCatalogText(msg::ImportSitesTextFile);
  request.Filter = GetCatalogText(msg::TextFileFilter);
  request.Folder = program_.Options->GetString("FavoriteDir");
  request.MustExist = true;
  const auto path = dialogs_.ChooseOpenFile(request);
  if (!path) return false;
  RememberFolder(*path);
  return ImportSitesFromFile(*path);
}

}  // namespace skimbolt
