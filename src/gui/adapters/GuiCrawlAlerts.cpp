/*
 * Answers the crawl driver's alert calls with modal task dialogs over a QPointer parent. Titles,
 * instructions and contents come from the text ids in each TAlertTexts. The closing flag answers
 * the stop question with yes and skips the end report dialog, though the report's content is still
 * kept for LastEndOfSession. The options page opens through a callback set by the owner, or a
 * not-available notice shows when none is set.
 */
#include "adapters/GuiCrawlAlerts.h"

#include "catalog/MessageIds.h"
#include "config/Options.h"
#include "config/RecentUrls.h"
#include "dialogs/TaskDialog.h"
#include "language/GuiText.h"
#include "language/InterfaceLanguage.h"

namespace skimbolt::gui {

namespace {

void SetTexts(TTaskDialog &dialog, const TAlertTexts &texts) {
  dialog.SetTitle(DialogText(texts.Title));
  dialog.SetInstruction(DialogText(texts.Instruction));
  dialog.SetContent(DialogText(texts.Content));
}

}  // namespace

TGuiCrawlAlerts::TGuiCrawlAlerts(QWidget *parent, TOptions &options) : parent_(parent), options_(options) {}

TAlertAnswer TGuiCrawlAlerts::AskExecuteAlert(TExecuteAlert, const TAlertTexts &texts) {
  TTaskDialog dialog(parent_);
  dialog.setObjectName(QStringLiteral("ProcWarningDlg"));
  SetTexts(dialog, texts);
  dialog.SetIcon(TTaskIcon::Warning);
  // No standard buttons, so the three command links are the only answers.
  dialog.SetButtons({});
  for (int id : {msg::ModifyLink, msg::ContinueLink, msg::AbortDoNotExecute}) dialog.AddCommandLink(DialogText(id));
  dialog.SetVerificationText(DialogText(texts.CheckBox));
  TAlertAnswer answer;
  const int result = dialog.Execute();
  // Any result outside the kAlertModify to kAlertAbort range counts as abort.
  answer.Choice = result >= kAlertModify && result <= kAlertAbort ? result : kAlertAbort;
  answer.Checked = dialog.VerificationChecked();
  return answer;
}

void TGuiCrawlAlerts::OpenOptionsFor(TExecuteAlert alert) {
  // The resources page, the marker beside the processors or the thread count.
  constexpr int kResourcesPage = 3;
  // Affinity picks marker 1 and every other alert picks marker 2.
  const int marker = alert == TExecuteAlert::Affinity ? 1 : 2;
  if (openOptions_)
    openOptions_(kResourcesPage, marker);
  else
    ShowNotAvailable(parent_, Caption(msg::ProductOptions));
}

bool TGuiCrawlAlerts::ConfirmStop(const TAlertTexts &texts) {
  // While closing, Stop proceeds without a dialog.
  if (closing_) return true;
  TTaskDialog dialog(parent_);
  dialog.setObjectName(QStringLiteral("StopConfirmDlg"));
  SetTexts(dialog, texts);
  dialog.SetIcon(TTaskIcon::Question);
  dialog.SetButtons({kTaskYes, kTaskNo});
  return dialog.Execute() == kTaskYes;
}

void TGuiCrawlAlerts::ShowUrlError(const TAlertTexts &texts) {
  TTaskDialog dialog(parent_);
  dialog.setObjectName(QStringLiteral("URLErrorDlg"));
  SetTexts(dialog, texts);
  dialog.SetIcon(TTaskIcon::Error);
  dialog.SetButtons({kTaskOk});
  dialog.Execute();
}

void TGuiCrawlAlerts::ShowEndOfSession(const TAlertTexts &texts) {
  // The report's counts in the interface language's conventions.
  TAlertTexts shown = texts;
  // Localized before lastEnd_ is stored, so the kept text matches what the dialog shows.
  shown.Content = FromQ(LocalizedCountsInText(ToQ(texts.Content)));
  lastEnd_ = DialogText(shown.Content);
  if (closing_) return;
  TTaskDialog dialog(parent_);
  dialog.setObjectName(QStringLiteral("EndTaskDialog"));
  SetTexts(dialog, shown);
  dialog.SetIcon(TTaskIcon::Information);
  dialog.SetButtons({kTaskOk});
  dialog.Execute();
}

// Adds the URL to the options' recent-URL list.
void TGuiCrawlAlerts::RememberUrl(const std::string &url) { options_.RecentUrls().Add(url); }

void ShowNotAvailable(QWidget *parent, const QString &commandCaption) {
  TTaskDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("NotAvailableDlg"));
  dialog.SetTitle(AccessibleText(commandCaption));
  dialog.SetInstruction(DialogText(msg::NotAvailableInstruction));
  dialog.SetContent(DialogText(msg::NotAvailableContent));
  dialog.SetIcon(TTaskIcon::Information);
  dialog.SetButtons({kTaskOk});
  dialog.Execute();
}

}  // namespace skimbolt::gui
