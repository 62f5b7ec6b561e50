#pragma once
// The questions, file choices and messages of the session commands, as the
// session operations see them. The desktop program shows task dialogs and
// file dialogs; the command-line program and the tests answer without
// asking (TScriptedSessionDialogs). Every text is given from the catalog,
// already formatted. Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "crawl/CrawlAlerts.h"

namespace skimbolt {

class TSiteWalkerCapabilities;

// Command links of the settings questions.
inline constexpr int kChoiceWithSettings = 100;
inline constexpr int kChoiceSitesOnly = 101;

struct TFileDialogRequest {
  std::string Title;
  std::string Filter;  // "Text|*.EXT" pairs; empty for none
  std::string Folder;  // the folder to open in ("FavoriteDir")
  bool MustExist = false;       // open dialogs
  bool ConfirmReplace = false;  // save dialogs
};

class ISessionDialogs {
 public:
  virtual ~ISessionDialogs() = default;
  // The close-session confirmation; true when the session may be closed.
  virtual bool ConfirmCloseSession() = 0;
  // A question with command links; returns the chosen link's value
  // (kChoiceWithSettings, kChoiceSitesOnly) or another value when closed.
  virtual int AskChoice(const TAlertTexts &texts, const std::vector<std::string> &links) = 0;
  // The chosen file, or none when cancelled.
  virtual std::optional<std::string> ChooseOpenFile(const TFileDialogRequest &request) = 0;
  virtual std::optional<std::string> ChooseSaveFile(const TFileDialogRequest &request) = 0;
  // An error dialog with an OK button.
  virtual void ShowError(const TAlertTexts &texts) = 0;
  // A notice; with a check box when texts.CheckBox is not empty. True when
  // the box was checked (the notice is silenced from then on).
  virtual bool ShowNotice(const TAlertTexts &texts) = 0;
  // The site dialog in its several-sites mode, on `capabilities`: after OK
  // they hold what the user set; after Cancel they are left unchanged.
  virtual void EditSitesOptions(const std::string &caption, TSiteWalkerCapabilities &capabilities) = 0;
};

// Answers given in advance, and every message kept.
class TScriptedSessionDialogs : public ISessionDialogs {
 public:
  bool ConfirmCloseSession() override { return ConfirmClose; }
  int AskChoice(const TAlertTexts &texts, const std::vector<std::string> &) override {
    Questions.push_back(texts);
    return Choice;
  }
  std::optional<std::string> ChooseOpenFile(const TFileDialogRequest &request) override {
    FileRequests.push_back(request);
    return OpenFile;
  }
  std::optional<std::string> ChooseSaveFile(const TFileDialogRequest &request) override {
    FileRequests.push_back(request);
    return SaveFile;
  }
  void ShowError(const TAlertTexts &texts) override { Errors.push_back(texts); }
  bool ShowNotice(const TAlertTexts &texts) override {
    Notices.push_back(texts);
    return CheckNotices;
  }
  void EditSitesOptions(const std::string &caption, TSiteWalkerCapabilities &capabilities) override {
    SiteDialogCaptions.push_back(caption);
    if (EditOptions) EditOptions(capabilities);
  }

  bool ConfirmClose = true;
  int Choice = kChoiceWithSettings;
  std::optional<std::string> OpenFile;
  std::optional<std::string> SaveFile;
  bool CheckNotices = false;
  // Run as the OK of the site dialog; unset: Cancel.
  std::function<void(TSiteWalkerCapabilities &)> EditOptions;

  std::vector<TAlertTexts> Questions;
  std::vector<TFileDialogRequest> FileRequests;
  std::vector<TAlertTexts> Errors;
  std::vector<TAlertTexts> Notices;
  std::vector<std::string> SiteDialogCaptions;
};

}  // namespace skimbolt
