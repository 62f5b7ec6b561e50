#include "session/SessionOperations.h"

#include <filesystem>
#include <system_error>

#include "analysis/im/ImResults.h"
#include "catalog/MessageCatalog.h"
#include "config/Options.h"
#include "crawl/SessionStatistics.h"
#include "crawl/SiteAdder.h"
#include "crawl/SiteList.h"
#include "platform/AsciiText.h"
#include "platform/FileReplace.h"
#include "session/VORXFileManager.h"
#include "text/AnsiText.h"

namespace skimbolt {
namespace {

// Lines of a text file, each followed by `separator`; a last line end adds no empty line.
std::string LinesJoined(std::string_view text, char separator) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t end = text.find_first_of("\r\n", i);
    if (end == std::string_view::npos) {
      out.append(text.substr(i));
      out += separator;
      break;
    }
    out.append(text.substr(i, end - i));
    out += separator;
    i = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
  }
  return out;
}

}  // namespace

int SessionLoadErrorContentId(TVORXError error) {
  switch (error) {
    case TVORXError::NotASession: return kSessionNotASession;
    case TVORXError::Repairable:
    case TVORXError::Truncated: return kSessionCorrupted;
    default: return kSessionNotAvailable;
  }
}

TSessionOperations::TSessionOperations(TProgram &program, ISessionDialogs &dialogs, IClipboard &clipboard)
    : program_(program), dialogs_(dialogs), clipboard_(*program.Options, clipboard) {}

void TSessionOperations::SetOnProgress(std::function<void(double)> onProgress) {
  onProgress_ = std::move(onProgress);
  clipboard_.SetProgressListener(onProgress_);
}

void TSessionOperations::Notify(std::string_view option, int titleId, int instructionId, int contentId,
                                int checkBoxId) {
  TOptions &options = *program_.Options;
  if (!options.GetBool(option)) return;
  const bool master = options.GetBool("CheckForAlert");
  TAlertTexts texts = CatalogAlertTexts(titleId, instructionId, contentId);
  if (master) texts.CheckBox = GetCatalogText(checkBoxId);
  const bool checked = dialogs_.ShowNotice(texts);
  if (master) options.SetParameter(option, !checked);
}

void TSessionOperations::ShowLoadError(TVORXError error) {
  dialogs_.ShowError(CatalogAlertTexts(kSessionTitle, kSessionUnreadable, SessionLoadErrorContentId(error)));
}

void TSessionOperations::ShowSaveError() {
  dialogs_.ShowError(CatalogAlertTexts(kSessionTitle, kSessionUnsaved, kSessionNotWritable));
}

TFileDialogRequest TSessionOperations::SessionDialog(int titleId, bool open) const {
  TFileDialogRequest request;
  request.Title = titleId != 0 ? GetCatalogText(titleId) : std::string();
  request.Filter = GetCatalogText(57);
  request.Folder = program_.Options->GetString("FavoriteDir");
  request.MustExist = open;
  request.ConfirmReplace = !open;
  return request;
}

void TSessionOperations::RememberFolder(const std::string &path) {
  const auto slash = path.find_last_of('/');
  program_.Options->SetParameter("FavoriteDir", slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1));
}

bool TSessionOperations::AskApplySettings() {
  switch (program_.Options->GetInt("OpenWarningMode")) {
    case 1: return true;
    case 0: {
      TAlertTexts texts = CatalogAlertTexts(kSessionTitle, 5029, 5030);
      return dialogs_.AskChoice(texts, {GetCatalogText(5031), GetCatalogText(5032)}) == kChoiceWithSettings;
    }
    default: return false;
  }
}

bool TSessionOperations::AskSaveSettings() {
  switch (program_.Options->GetInt("SaveWarningMode")) {
    case 1: return true;
    case 0: {
      TAlertTexts texts = CatalogAlertTexts(kSessionTitle, 5039, 5040);
      return dialogs_.AskChoice(texts, {GetCatalogText(5041), GetCatalogText(5042)}) == kChoiceWithSettings;
    }
    default: return false;
  }
}

void TSessionOperations::ResetSession() {
  currentFile_.clear();
  description_ = TSessionDescription();
  if (program_.ImResults) program_.ImResults->Clear();
  if (program_.Sites) program_.Sites->Clear();
  if (program_.Statistics) program_.Statistics->ResetStatistics();
  if (onReset_) onReset_();
}

void TSessionOperations::NewSession() {
  if (dialogs_.ConfirmCloseSession()) ResetSession();
}

bool TSessionOperations::LoadInto(const std::string &path, bool append) {
  TOptions &options = *program_.Options;
  if (!append) ResetSession();
  TVORXFileManager manager(options);
  manager.SetProgressListener(onProgress_);
  const bool repair = options.GetBool("TryToCorrectVORX");
  {
    TRunning running(running_);
    const TVORXError read = manager.ReadFile(path);
    const bool loadable = read == TVORXError::None || (read == TVORXError::Repairable && repair);
    const bool apply = loadable && manager.HasSettings() && AskApplySettings();
    if (loadable) manager.LoadDocument(apply, *program_.SiteAdder, repair);
  }
  const TVORXError error = manager.ErrorCode();
  const bool ok = error == TVORXError::None || (error == TVORXError::Repairable && repair);
  if (!ok) {
    if (!append) ResetSession();
    ShowLoadError(error);
    return false;
  }
  if (!append || options.GetBool("AddToMRU")) options.RecentSessions().Touch(path);
  if (!append) {
    currentFile_ = path;
    description_ = manager.Description;
  }
  if (error == TVORXError::Repairable) Notify("AlertOnCorrectVORX", kSessionTitle, 5058, 5059, 65);
  return true;
}

bool TSessionOperations::LoadSession(const std::string &path) { return LoadInto(path, false); }

bool TSessionOperations::AppendSession(const std::string &path) { return LoadInto(path, true); }

bool TSessionOperations::SaveSessionTo(const std::string &path) {
  TVORXFileManager manager(*program_.Options);
  manager.SetProgressListener(onProgress_);
  manager.Description = description_;
  {
    TRunning running(running_);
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

bool TSessionOperations::SaveSession() { return currentFile_.empty() ? SaveSessionAs() : SaveSessionTo(currentFile_); }

bool TSessionOperations::SaveSessionAs() {
  auto path = dialogs_.ChooseSaveFile(SessionDialog(0, false));
  if (!path) return false;
  RememberFolder(*path);
  if (LowerAsciiText(*path).find(".vorx") == std::string::npos) *path += ".vorx";
  return SaveSessionTo(*path);
}

bool TSessionOperations::OpenRecentSession(const std::string &path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) {
    const std::filesystem::path file(path);
    TAlertTexts texts = CatalogAlertTexts(kSessionTitle, 5027, 5028);
    texts.Content = FormatCatalog(texts.Content, {file.filename().string(), file.parent_path().string()});
    dialogs_.ShowError(texts);
    return false;
  }
  if (!dialogs_.ConfirmCloseSession()) return false;
  return LoadSession(path);
}

bool TSessionOperations::OpenLastSessionAtStartup() {
  TMRUList &recent = program_.Options->RecentSessions();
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
  std::ptrdiff_t position = -1;
  for (std::size_t i = 0; i < sites.Count(); ++i) {
    if (!sites.Row(i).Selected) continue;
    if (position == -1) position = static_cast<std::ptrdiff_t>(i);
    sites.Row(i).Selected = false;
    sites.Row(i).Changed();
  }
  std::size_t added = 0;
  {
    TRunning running(running_);
    added = clipboard_.PasteFromClipboard(*program_.SiteAdder, position);
  }
  if (clipboard_.ErrorCode() != TVORXError::None) Notify("AlertOnDataFormat", 3192, 5046, 5047, 62);
  return added;
}

bool TSessionOperations::ReinjectSite() {
  if (!dialogs_.ConfirmCloseSession()) return false;
  std::string text;
  for (std::size_t i = 0; i < program_.Sites->Count(); ++i) text += program_.Sites->Row(i).Caption + '\t';
  ResetSession();
  return ImportSiteList(GetCatalogText(3023), text, '\t');
}

bool TSessionOperations::ImportSiteList(const std::string &caption, std::string_view text, char separator) {
  const auto capabilities = CreateCapabilities(*program_.Options);
  dialogs_.EditSitesOptions(caption, *capabilities);
  bool complete = true;
  {
    TRunning running(running_);
    std::string item;
    for (const char c : text) {
      if (c != separator) {
        item += c;
        continue;
      }
      if (!program_.SiteAdder->AddSite(false, false, false, -1, 0, *capabilities, item)) complete = false;
      item.clear();
    }
    if (!item.empty()) complete = false;
  }
  if (!complete) Notify("AlertOnIncompleteImport", 67, 5060, 5061, 62);
  return complete;
}

bool TSessionOperations::ImportSitesFromFile(const std::string &path) {
  std::string bytes;
  int systemError = 0;
  if (!ReadWholeFile(path, bytes, systemError)) {
    dialogs_.ShowError(CatalogAlertTexts(67, kSessionUnreadable, kSessionNotAvailable));
    return false;
  }
  return ImportSiteList(GetCatalogText(67), LinesJoined(TextFileToAnsi(bytes), '\t'), '\t');
}

bool TSessionOperations::ImportSiteAsText() {
  TFileDialogRequest request;
  request.Title = GetCatalogText(66);
  request.Filter = GetCatalogText(59);
  request.Folder = program_.Options->GetString("FavoriteDir");
  request.MustExist = true;
  const auto path = dialogs_.ChooseOpenFile(request);
  if (!path) return false;
  RememberFolder(*path);
  return ImportSitesFromFile(*path);
}

}  // namespace skimbolt
