#pragma once
// The questions, file choices and messages of the session and export
// commands, as their operations see them. The desktop program shows task
// dialogs and file dialogs; the command-line program and the tests answer
// without asking (ScriptedSessionDialogs.h). Every text is given from the catalog,
// already formatted. Main thread only.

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
  // Save dialogs: the extension (without dot) that the dialog gives a name
  // typed without one while the first filter is chosen; empty for none.
  std::string DefaultSuffix;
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

}  // namespace skimbolt
