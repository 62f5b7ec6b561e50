#pragma once
// The questions and notices of the crawl driver. The desktop program shows
// task dialogs; the command-line program answers without asking. Every text
// comes from the catalog, already formatted; main thread only.

#include <string>

#include "catalog/MessageCatalog.h"

namespace skimbolt {

// The warnings run before a walk starts.
enum class TExecuteAlert {
  Affinity,         // the walk may use every processor
  SingleProcessor,  // one processor and more than 10 threads allowed
  ThreadsMax,       // more threads allowed than "AlertOnThreadsMax"
};

// Answers of the warnings (command links 100, 101, 102).
inline constexpr int kAlertModify = 100;
inline constexpr int kAlertContinue = 101;
inline constexpr int kAlertAbort = 102;

struct TAlertAnswer {
  int Choice = kAlertAbort;
  bool Checked = false;  // the "do not show" box was checked
};

struct TAlertTexts {
  std::string Title;
  std::string Instruction;
  std::string Content;
  std::string CheckBox;  // empty: no check box is shown
};

// Title, instruction and content taken from the catalog by their ids; no check box.
inline TAlertTexts CatalogAlertTexts(int titleId, int instructionId, int contentId) {
  TAlertTexts texts;
  texts.Title = GetCatalogText(titleId);
  texts.Instruction = GetCatalogText(instructionId);
  texts.Content = GetCatalogText(contentId);
  return texts;
}

class ICrawlAlerts {
 public:
  virtual ~ICrawlAlerts() = default;

  // One Execute warning; kAlertModify asks for the options page of the
  // warning (OpenOptionsFor) and the warning is tested again.
  virtual TAlertAnswer AskExecuteAlert(TExecuteAlert alert, const TAlertTexts &texts) = 0;
  // Opens the options on the settings of the warning, modally.
  virtual void OpenOptionsFor(TExecuteAlert alert) = 0;
  // The stop confirmation; true for Yes.
  virtual bool ConfirmStop(const TAlertTexts &texts) = 0;
  // A refused URL of the add-site operation (error icon).
  virtual void ShowUrlError(const TAlertTexts &texts) = 0;
  // The end-of-walk report.
  virtual void ShowEndOfSession(const TAlertTexts &texts) = 0;
  // A URL added through a dialog joins the recently used URLs.
  virtual void RememberUrl(const std::string &url) { (void)url; }
};

}  // namespace skimbolt
