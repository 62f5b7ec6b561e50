#pragma once
// Session dialogs that answer without asking, with answers given in advance,
// and keep every message shown: the command-line program and the tests.
// Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "crawl/SiteWalkerCapabilities.h"
#include "session/SessionDialogs.h"

namespace skimbolt {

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
