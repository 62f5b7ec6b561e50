/*
 * Carries out the main window's session, site clipboard, import and export commands. It does this
 * through a session-operations object and an export-operations object, which share Qt-backed
 * dialogs and a Qt-backed clipboard. Run first checks Handles and a busy flag, then wraps each
 * long job in Frame. Frame shows the busy state and a wait cursor, runs the job, and then updates
 * the file name, re-lays the site view and refreshes the window. Before copy, cut and paste,
 * SelectionToRows copies the view's selection into the site rows' Selected flags, since the
 * operations read those flags.
 */
#include "window/SessionCommands.h"

#include <QApplication>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QTreeView>
#include <QUrl>

#include <set>

#include "adapters/GuiEngine.h"
#include "adapters/QtSessionUi.h"
#include "config/Options.h"
#include "crawl/SiteList.h"
#include "export/ExportGrid.h"
#include "export/ExportOperations.h"
#include "language/GuiText.h"
#include "session/SessionOperations.h"
#include "window/MainWindow.h"

#include "dialogs/ExportWizard.h"

namespace skimbolt::gui {

using enum TAction;

// Each template adds its display name and a built-in flag to the wizard's inputs; a template with
// no layout counts as built-in. The chosen report and template come back through the two index
// references, and the result is whatever the wizard returns.
bool ChooseExportReportAndTemplate(QWidget *parent, TGuiEngine &engine, bool useReportPage, bool useFormatPage,
                                   int &reportIndex, int &templateIndex) {
  TExportWizardInputs inputs;
  const THTFTemplateList &templates = engine.Templates();
  for (std::size_t i = 0; i < templates.Count(); ++i) {
    const THTFTemplate *layout = templates.Layout(i);
    inputs.Templates.push_back({templates.DisplayName(i), layout ? layout->BuiltIn : true});
  }
  inputs.GroupedViews = engine.Options().GetBool("GroupedViews");
  return RunExportWizard(parent, useReportPage, useFormatPage, reportIndex, templateIndex, inputs);
}

// The callbacks capture the window by reference, so the window must outlive this object. The
// operation objects receive references to the dialogs and clipboard made here.
TSessionCommands::TSessionCommands(TMainWindow &window, TGuiEngine &engine, bool tlsAvailable)
    : window_(window),
      engine_(engine),
      dialogs_(std::make_unique<TQtSessionDialogs>(&window, engine.Options(), tlsAvailable,
                                                   [&window] { return window.ConfirmCloseSession(); })),
      clipboard_(std::make_unique<TQtClipboard>()),
      operations_(std::make_unique<TSessionOperations>(engine.Program(), *dialogs_, *clipboard_)),
      exports_(std::make_unique<TExportOperations>(engine.Program(), engine.Templates(), *dialogs_, *clipboard_)) {
  // The session's reset also clears the walk, the views, the log and the status bar.
  operations_->SetOnReset([&window] { window.SessionWasReset(); });
  // Reading and writing sites steps the status bar's progress.
  operations_->SetOnProgress([&window](double percent) { window.ShowLongWorkProgress(percent); });
  exports_->SetOnProgress([&window](double position, double maximum) { window.ShowLongWorkProgress(position, maximum); });
}

TSessionCommands::~TSessionCommands() = default;

// Run relies on this list: every handled action not named in Run's own cases goes to RunExport,
// which returns false for anything it does not know.
bool TSessionCommands::Handles(TAction action) {
  switch (action) {
    case NewSession:
    case OpenSession:
    case AddSession:
    case SaveSession:
    case SaveSessionAs:
    case CutSite:
    case CopySite:
    case PasteSite:
    case ReinjectSite:
    case ImportSiteAsText:
    case ExportSiteAsText:
    case ExportSiteAsClipBoard:
    case ExportSiteAsHTF:
    case ExportSiteAsXLS:
    case ExportSiteAsXML:
    case ExportMailAsSimpleXLS:
    case ExportMailAsText:
    case ExportMailAsClipBoard:
    case ExportMailAsHTF:
    case ExportMailAsXLS:
    case ExportMailAsXML:
      return true;
    default:
      return false;
  }
}

template <typename TWork>
void TSessionCommands::Frame(TBusyWork kind, TWork &&work) {
  // The busy flag is set first so Run and the open methods ignore commands while work runs. Events
  // are processed, minus user input, so the busy state and wait cursor are drawn before the work
  // holds the thread.
  busy_ = true;
  window_.SetLongWork(kind);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  work();
  QApplication::restoreOverrideCursor();
  busy_ = false;
  window_.SetLongWork(TBusyWork::None);
  // The session's file name is read again because opening or saving-as can change it.
  window_.SetSessionFileName(ToQ(operations_->CurrentFile()));
  // Pasted, cut, imported or loaded rows: the icon views place them anew.
  window_.ReapplySiteViewStyle();
  window_.RefreshAll();
}

// The report view's selection model is shared by the icon view, so this works in every style. A
// row counts as selected if its column-0 cell is selected, and all other rows are cleared. For
// example, selecting rows 2 and 5 out of 7 leaves only rows 2 and 5 flagged.
void TSessionCommands::SelectionToRows() {
  TSiteList &sites = engine_.Sites();
  std::set<int> selected;
  if (QItemSelectionModel *selection = window_.SiteReportView()->selectionModel())
    for (const QModelIndex &index : selection->selectedRows(0)) selected.insert(index.row());
  for (std::size_t i = 0; i < sites.Count(); ++i) sites.Row(i).Selected = selected.count(static_cast<int>(i)) != 0;
}

bool TSessionCommands::Run(TAction action) {
  if (!Handles(action)) return false;
  // While busy, the action is still reported as handled but nothing runs.
  if (busy_) return true;
  TSessionOperations &ops = *operations_;
  switch (action) {
    case NewSession:
      // Only a question and a reset: no work to show.
      ops.NewSession();
      window_.SetSessionFileName(ToQ(ops.CurrentFile()));
      window_.RefreshAll();
      break;
    case OpenSession: Frame(TBusyWork::OpeningSession, [&] { ops.OpenSession(); }); break;
    case AddSession: Frame(TBusyWork::OpeningSession, [&] { ops.AddSession(); }); break;
    case SaveSession: Frame(TBusyWork::SavingSession, [&] { ops.SaveSession(); }); break;
    case SaveSessionAs: Frame(TBusyWork::SavingSession, [&] { ops.SaveSessionAs(); }); break;
    case CopySite:
      SelectionToRows();
      Frame(TBusyWork::CopyingSites, [&] { ops.CopySite(); });
      break;
    case CutSite:
      SelectionToRows();
      Frame(TBusyWork::CuttingSites, [&] { ops.CutSite(); });
      break;
    case PasteSite:
      SelectionToRows();
      // The pasted sites go where the first selected row was; the selection goes.
      if (QItemSelectionModel *selection = window_.SiteReportView()->selectionModel()) selection->clearSelection();
      Frame(TBusyWork::PastingSites, [&] { ops.PasteSite(); });
      break;
    case ReinjectSite: Frame(TBusyWork::AddingSites, [&] { ops.ReinjectSite(); }); break;
    case ImportSiteAsText: Frame(TBusyWork::AddingSites, [&] { ops.ImportSiteAsText(); }); break;
    // Only the export actions from Handles reach this default case.
    default: Frame(TBusyWork::Exporting, [&] { RunExport(action); }); break;
  }
  return true;
}

bool TSessionCommands::RunExport(TAction action) {
  TExportOperations &exports = *exports_;
  // Both indexes start at -1, and a value still below zero after the wizard means nothing was
  // chosen, so the export stops.
  int report = -1;
  int format = -1;
  switch (action) {
    case ExportSiteAsText: return exports.ExportSiteAsText();
    case ExportSiteAsClipBoard: return exports.ExportSiteAsClipBoard();
    case ExportSiteAsXLS: return exports.ExportSiteAsXLS();
    case ExportSiteAsXML: return exports.ExportSiteAsXML();
    case ExportSiteAsHTF:
      if (!ChooseExportReportAndTemplate(&window_, engine_, false, true, report, format) || format < 0) return false;
      return exports.ExportSiteAsHTF(static_cast<std::size_t>(format));
    case ExportMailAsSimpleXLS: return exports.ExportMailAsSimpleXLS();
    case ExportMailAsText: return exports.ExportMailAsText();
    case ExportMailAsClipBoard: return exports.ExportMailAsClipBoard();
    case ExportMailAsXML: return exports.ExportMailAsXML();
    case ExportMailAsHTF:
      if (!ChooseExportReportAndTemplate(&window_, engine_, true, true, report, format) || report < 0 || format < 0) return false;
      // The template export offers the three plain reports only.
      return exports.ExportMailAsHTF(static_cast<TImReport>(report > 2 ? 0 : report), static_cast<std::size_t>(format));
    case ExportMailAsXLS:
      if (!ChooseExportReportAndTemplate(&window_, engine_, true, false, report, format) || report < 0) return false;
      // The spreadsheet export accepts reports 0 to 4, and a higher index falls back to 0.
      return exports.ExportMailAsXLS(static_cast<TImReport>(report > 4 ? 0 : report));
    default: return false;
  }
}

void TSessionCommands::OpenRecent(std::size_t index) {
  if (busy_) return;
  // The recent list returns no entry for an index it does not hold, and then nothing is opened.
  // The path is copied before the work begins.
  const TMRU *entry = engine_.Options().RecentSessions().Item(index);
  if (!entry) return;
  const std::string path = entry->Path;
  Frame(TBusyWork::OpeningSession, [&] { operations_->OpenRecentSession(path); });
}

bool TSessionCommands::OpenFromCommandLine(const QString &argument) {
  if (busy_ || argument.isEmpty()) return false;
  // The argument may be a file URL or a plain path. A relative path is made absolute against the
  // current directory before the session is opened.
  const QUrl url(argument);
  const QString local = url.isLocalFile() ? url.toLocalFile() : argument;
  const std::string path = FromQ(QFileInfo(local).absoluteFilePath());
  bool opened = false;
  Frame(TBusyWork::OpeningSession, [&] { opened = operations_->OpenRecentSession(path); });
  return opened;
}

// Returns whether the last session was opened. A busy state counts as not opened.
bool TSessionCommands::OpenLastSessionAtStartup() {
  if (busy_) return false;
  bool opened = false;
  Frame(TBusyWork::OpeningSession, [&] { opened = operations_->OpenLastSessionAtStartup(); });
  return opened;
}

}  // namespace skimbolt::gui
