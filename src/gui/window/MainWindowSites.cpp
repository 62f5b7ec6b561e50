// The main window's site and walk commands: adding, editing and deleting
// sites, Execute and Stop with the walk's journal, a new session, and the
// rows relabelled after a switch of language. Every one goes through the
// engine.

#include "window/MainWindow.h"

#include <QItemSelectionModel>

#include "adapters/AlertRule.h"
#include "adapters/GuiEngine.h"
#include "catalog/MessageIds.h"
#include "dialogs/SiteDialog.h"
#include "dialogs/TaskDialog.h"
#include "engine/Engine.h"
#include "journal/JournalFolder.h"
#include "journal/JournalKeeper.h"
#include "journal/JournalTexts.h"
#include "language/GuiText.h"
#include "language/InterfaceLanguage.h"
#include "models/SiteTableModel.h"
#include "session/SessionOperations.h"
#include "widgets/LogBox.h"
#include "window/SessionCommands.h"

namespace skimbolt::gui {

namespace {

using enum TAction;

// The add of a site typed in the site dialog: a refusal is shown, a site the
// session has is added again, the new row goes at `row`, selected.
TEngine::TAddSiteRequest SiteOfTheDialog(std::string_view url, std::ptrdiff_t row,
                                         const TSiteWalkerCapabilities &capabilities) {
  return {.Url = url, .ShowDialogs = true, .Force = true, .Selected = true, .InsertAt = row, .Capabilities = &capabilities};
}

}  // namespace

void TMainWindow::StartNewSession() {
  if (WalkActive()) return;
  // The session operations clear the session (its file, results, sites and
  // statistics) and then tell SessionWasReset.
  session_->Operations().ResetSession();
}

bool TMainWindow::WalkActive() const { return engine_.Core().WalkRunning() || engine_.Core().WalkStopping(); }

void TMainWindow::SessionWasReset() {
  engine_.Core().ResetWalk();
  CloseWalkJournal();
  logBox_->ClearLog();
  sessionFile_.clear();
  sessionJustReset_ = true;
  // During a long operation the status bar keeps its progress; it shows
  // "Ready" when the operation ends.
  if (busyWork_ == TBusyWork::None) ResetStatusBar();
  RefreshAll();
}

bool TMainWindow::AddSiteQuietly(const QString &url) {
  const auto capabilities = CreateCapabilities(engine_.Options());
  const std::string address = FromQ(url);
  const bool added = engine_.Core().AddSite({.Url = address, .Force = true, .Capabilities = capabilities.get()});
  RefreshAll();
  return added;
}

void TMainWindow::AddSiteCommand() {
  if (!ActionEnabled(ActionSpec(AddSite), ActionContext())) return;
  const std::vector<int> rows = SelectedRows();
  const std::ptrdiff_t index = rows.empty() ? -1 : rows.front();
  siteSelection_->clearSelection();
  const auto capabilities = CreateCapabilities(engine_.Options());
  QString url = QStringLiteral("http://");
  for (;;) {
    TSiteDialog dialog(this, *capabilities, url, TSiteDialogMode::Add, engine_.Options(), tlsAvailable_,
                       Caption(msg::AddSite));
    const bool accepted = dialog.Execute();
    url = dialog.Url();
    if (!accepted) break;
    const std::string address = FromQ(url);
    if (engine_.Core().AddSite(SiteOfTheDialog(address, index, *capabilities))) {
      const int row = index < 0 ? siteModel_->rowCount() - 1 : static_cast<int>(index);
      siteSelection_->select(siteModel_->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      break;
    }
  }
  ReapplySiteViewStyle();
  RefreshAll();
}

void TMainWindow::EditSiteCommand() {
  const std::vector<int> rows = SelectedRows();
  if (rows.size() != 1) return;
  const int row = rows.front();
  TSiteItem &item = engine_.Sites().Item(static_cast<std::size_t>(row));
  const TActionContext c = ActionContext();
  const bool readOnly = c.Walking || c.Interrupted;
  const auto capabilities = CloneCapabilities(*item.Capabilities);
  // An address kept as a page wrote it goes back unchanged when the user
  // leaves it as it is shown.
  const std::string stored = item.URL;
  const QString shown = ToQ(stored);
  QString url = shown;
  for (;;) {
    TSiteDialog dialog(this, *capabilities, url, readOnly ? TSiteDialogMode::ReadOnly : TSiteDialogMode::Edit,
                       engine_.Options(), tlsAvailable_, Caption(msg::EditSite));
    const bool accepted = dialog.Execute();
    url = dialog.Url();
    if (!accepted || readOnly) break;
    // The edited site enters before the old row, which goes only once the
    // new address was accepted: a refused address never loses the site.
    const std::string address = url == shown ? stored : FromQ(url);
    if (engine_.Core().AddSite(SiteOfTheDialog(address, row, *capabilities))) {
      engine_.Sites().Remove(static_cast<std::size_t>(row + 1));
      siteSelection_->select(siteModel_->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      break;
    }
  }
  ReapplySiteViewStyle();
  RefreshAll();
}

void TMainWindow::DeleteSiteCommand() {
  if (!ActionEnabled(ActionSpec(DeleteSite), ActionContext())) return;
  const std::vector<int> rows = SelectedRows();
  TTaskDialog dialog(this);
  dialog.setObjectName(QStringLiteral("DeleteSiteConfirmDlg"));
  dialog.SetTitle(Label(msg::SitesManagement));
  const bool one = rows.size() == 1;
  dialog.SetInstruction(DialogText(one ? msg::SiteDeletion : msg::SitesDeletion));
  dialog.SetContent(DialogText(one ? msg::DoReallyWantDeleteSelectedSite : msg::DoReallyWantDeleteAll));
  dialog.SetIcon(TTaskIcon::Question);
  dialog.SetButtons({kTaskYes, kTaskNo});
  if (ShowAlert(engine_.Options(), "AlertOnDeletion", dialog, 63, kTaskYes, TAlertStore::OnYesOnly) != kTaskYes) return;
  siteSelection_->clearSelection();
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) engine_.Sites().Remove(static_cast<std::size_t>(*it));
  RefreshAll();
}

void TMainWindow::ExecuteCommand() {
  if (!ActionEnabled(ActionSpec(Execute), ActionContext())) return;
  sessionJustReset_ = false;
  OpenWalkJournal();
  engine_.Core().Execute();
  if (!engine_.Core().WalkRunning()) CloseWalkJournal();
  RefreshAll();
}

void TMainWindow::StopCommand() {
  if (!engine_.Core().WalkRunning() || engine_.Core().WalkStopping()) return;
  engine_.Core().Stop();
  RefreshAll();
}

void TMainWindow::OpenWalkJournal() {
  TJournalKeeper &journal = engine_.Core().Journal();
  if (journal.Active()) return;  // a restored walk writes on in its own journal
  const std::string path = TJournalFolder(DefaultJournalFolder()).NewJournalPath();
  const TJournalFault fault = path.empty() ? TJournalFault::Unwritable : journal.Start(path, true);
  if (fault != TJournalFault::None) logBox_->AppendLogLine(JournalFaultText(path, fault));
}

void TMainWindow::CloseWalkJournal() {
  TJournalKeeper &journal = engine_.Core().Journal();
  if (!journal.Active()) return;
  const std::string path = journal.Path();
  journal.Close(true);
  const TOptions &options = engine_.Options();
  TJournalFolder(DefaultJournalFolder())
      .Prune(std::chrono::hours(24) * std::max(options.GetInt("JournalKeepDays"), 0),
             static_cast<std::size_t>(std::max(options.GetInt("JournalKeepCount"), 0)), path);
}

bool TMainWindow::OfferWalkRestore() {
  const TJournalFolder folder(DefaultJournalFolder());
  const auto path = folder.UnendedJournal();
  if (!path) return false;
  TJournalContent content;
  try {
    content = TJournalFile::Read(*path);
  } catch (const EJournalDb &error) {
    logBox_->AppendLogLine(JournalReadFaultText(*path, error.Fault()));
    return false;
  }
  std::size_t unfinished = 0;
  for (const TJournalSite &site : content.Sites)
    if (IsActiveState(site.State) || site.State == ssCanceled) ++unfinished;
  TTaskDialog dialog(this);
  dialog.setObjectName(QStringLiteral("RestoreWalkDlg"));
  dialog.SetTitle(Label(msg::JournalRestoreTitle));
  dialog.SetInstruction(DialogText(msg::JournalRestoreInstruction));
  dialog.SetContent(
      DialogText(msg::JournalRestoreContent, {FromQ(FormatCount(static_cast<long long>(content.Sites.size()))),
                                              FromQ(FormatCount(static_cast<long long>(unfinished))),
                                              FromQ(FormatCount(static_cast<long long>(content.Findings.size())))}));
  dialog.SetIcon(TTaskIcon::Question);
  dialog.SetButtons({kTaskYes, kTaskNo});
  if (dialog.Execute() != kTaskYes) {
    TJournalFolder::MarkEnded(*path);
    return false;
  }
  StartNewSession();
  TJournalKeeper &journal = engine_.Core().Journal();
  {
    TSiteList::TBulkAdd bulk(engine_.Sites());
    journal.Restore(content, true);
  }
  const TJournalFault fault = journal.Start(*path, false);
  if (fault != TJournalFault::None) logBox_->AppendLogLine(JournalFaultText(*path, fault));
  sessionJustReset_ = false;
  RefreshAll();
  return true;
}

void TMainWindow::RelabelSiteRows() {
  TSiteList &sites = engine_.Sites();
  for (std::size_t i = 0; i < sites.Count(); ++i) {
    TSiteItem &item = sites.Item(i);
    const TSiteRow &row = sites.Row(i);
    // The row is written again as it stands, in the new language: the same
    // scanned page, the error detail where it was shown.
    item.RewriteRow(std::string(row.SubItems[TSiteTableModel::kScannedPageColumn - 1]), item.DetailShown);
  }
}

std::vector<int> TMainWindow::SelectedRows() const {
  std::vector<int> rows;
  if (!siteSelection_) return rows;
  for (const QModelIndex &index : siteSelection_->selectedRows(0)) rows.push_back(index.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

}  // namespace skimbolt::gui
