/*
 * Builds the main window, dispatches its commands, runs the start-up checks and decides whether
 * the window may close. The constructor connects the engine to the window's alerts, log and
 * journal-fault handler, and registers a refresh callback; the destructor removes them again. A
 * 100 ms timer and that callback share wasActive_. While a walk is active the timer refreshes the
 * status bar and, when due, the views. On the tick after the walk ends, it refreshes everything
 * and closes the walk journal. RunAction ignores disabled actions, dispatches the rest, and ends
 * with RefreshAll.
 */
#include "window/MainWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>

#include "adapters/AddressReport.h"
#include "adapters/AlertRule.h"
#include "adapters/DesktopUrlOpener.h"
#include "adapters/GuiEngine.h"
#include "adapters/UpdateUi.h"
#include "analysis/im/ImResults.h"
#include "catalog/MakerPages.h"
#include "catalog/MessageCatalog.h"
#include "catalog/MessageIds.h"
#include "config/Options.h"
#include "config/RecentSessions.h"
#include "crawl/CrawlDriver.h"
#include "crawl/SessionStatistics.h"
#include "crawl/SiteList.h"
#include "crawl/SiteWalkerCapabilities.h"
#include "dialogs/AboutBox.h"
#include "dialogs/SiteDialog.h"
#include "dialogs/TaskDialog.h"
#include "dialogs/WhatsNewBox.h"
#include "engine/Engine.h"
#include "journal/JournalFile.h"
#include "journal/JournalFolder.h"
#include "journal/JournalKeeper.h"
#include "journal/JournalTexts.h"
#include "language/DateText.h"
#include "language/GuiText.h"
#include "language/InterfaceLanguage.h"
#include "language/ProgramVersion.h"
#include "models/GroupedRowsProxy.h"
#include "models/ImListModel.h"
#include "models/SiteTableModel.h"
#include "session/SessionOperations.h"
#include "update/UpdateManager.h"
#include "widgets/ColorScheme.h"
#include "widgets/Icons.h"
#include "widgets/LastColumnFill.h"
#include "widgets/LogBox.h"
#include "widgets/Ribbon.h"
#include "window/RibbonTable.h"
#include "window/SessionCommands.h"

namespace skimbolt::gui {

namespace {

using enum TAction;

}  // namespace

TMainWindow::TMainWindow(TGuiEngine &engine, bool tlsAvailable)
    : engine_(engine), alerts_(this, engine.Options()), tlsAvailable_(tlsAvailable) {
  setObjectName(QStringLiteral("MainForm"));
  // The desktop opener is the default; SetUrlOpener can replace it later, so every address goes
  // through urlOpener_.
  urlOpener_ = &DesktopUrlOpener();
  setWindowIcon(ApplicationIcon());
  setMinimumSize(750, 550);
  // The engine keeps a pointer to alerts_, a member of this window, so the destructor sets it back
  // to null.
  engine_.SetAlerts(&alerts_);
  // Lets an alert open the options dialog on a given page with a blinking marker.
  alerts_.SetOptionsOpener([this](int page, int blink) { ShowOptions(page, blink); });
  BuildActions();
  BuildRibbon();
  BuildViews();
  BuildStatusBar();
  BuildUpdateChecker();
  // The session commands are created after every Build step and hold this window and the engine.
  session_ = std::make_unique<TSessionCommands>(*this, engine_, tlsAvailable_);
  engine_.SetLog(logBox_);
  // A journal that fails is told in the log; the walk goes on without it.
  engine_.Core().Journal().SetOnFault([this](TJournalFault fault) {
    logBox_->AppendLogLine(JournalFaultText(engine_.Core().Journal().Path(), fault));
  });
  // The driver refreshes at its own steps (a tick, Stop disabling the
  // ribbon): the command states follow at once, the views at the interval.
  engine_.Core().SetOnRefresh([this] {
    // A walk short enough to start and end between two ticks of the refresh
    // timer still gets the timer's final refresh of figures and states.
    if (WalkActive()) wasActive_ = true;
    // Command states follow each driver refresh at once; RefreshIfDue limits the heavier view
    // refresh to the chosen interval.
    UpdateActionStates();
    RefreshIfDue();
  });

  // Parented to the window, so Qt deletes the timer with it.
  refreshTimer_ = new QTimer(this);
  refreshTimer_->setInterval(100);
  connect(refreshTimer_, &QTimer::timeout, this, [this] {
    // Edge detection: active is compared with the previous tick's value, so the final RefreshAll
    // and journal close run once per walk.
    const bool active = WalkActive();
    if (active) {
      UpdateStatusBar();
      RefreshIfDue();
    } else if (wasActive_) {
      RefreshAll();  // the walk has just ended: the final figures and states
      CloseWalkJournal();
    }
    wasActive_ = active;
  });
  refreshTimer_->start();

  rightPager_->setCurrentWidget(imView_);
  // 300 ms is the interval that checks RefreshMedium.
  SetRefreshInterval(300);
  StartNewSession();
  ApplyViewOptions();
  resize(1180, 760);
}

// engine_ is a reference to an object outside the window, so every callback or pointer that
// reaches this window is cleared here.
TMainWindow::~TMainWindow() {
  // A walk that has ended (or was stopped) before the refresh timer noticed
  // it: its journal is closed as the timer would have closed it, so that the
  // next start does not offer to go on with it.
  if (!WalkActive()) CloseWalkJournal();
  engine_.SetAlerts(nullptr);
  engine_.SetLog(nullptr);
  engine_.Core().SetOnRefresh(nullptr);
}

void TMainWindow::SetLanguage(int language) {
  // A language that cannot be set leaves the options, texts and views unchanged.
  if (!SetInterfaceLanguage(language)) return;
  // The choice is stored only when the options already hold a "Language" parameter.
  if (engine_.Options().FindParameter("Language")) engine_.Options().SetParameter("Language", std::int32_t{language});
  ApplyInterfaceTexts();
  RefreshAll();
  // Open task dialogs relabel their buttons too.
  for (auto *dialog : findChildren<TTaskDialog *>()) dialog->ApplyTexts();
}

TActionContext TMainWindow::ActionContext() const {
  const TEngine &core = engine_.Core();
  TActionContext c;
  c.Walking = core.WalkRunning();
  c.Interrupted = core.WalkInterrupted();
  // The ribbon is disabled while a stop is in progress, while the update manager is busy and
  // during a long operation.
  c.RibbonEnabled = !core.WalkStopping() && !updateBusy_ && !longWork_;
  const std::vector<int> rows = SelectedRows();
  c.SelectedSites = rows.size();
  c.Sites = engine_.Sites().Count();
  c.Ims = engine_.Ims().Count();
  // The scanned-page flag is computed only for a single selection; with zero or several selected
  // rows it stays false.
  if (rows.size() == 1) {
    const TSiteRow &row = engine_.Sites().Row(static_cast<std::size_t>(rows.front()));
    // SubItems is indexed one below the model's column; "-" marks a site with no scanned page.
    c.SelectedHasScannedPage = row.SubItems[TSiteTableModel::kScannedPageColumn - 1] != "-";
  }
  return c;
}

void TMainWindow::UpdateActionStates() {
  const TActionContext c = ActionContext();
  for (const TActionEntry &layout : ActionTable()) Action(layout.Id)->setEnabled(ActionEnabled(layout, c));
  const int deleteId = DeleteSiteCaptionId(c.SelectedSites);
  QAction *deleteSite = Action(DeleteSite);
  // The caption is rewritten only when it differs. With 1 selected site it keeps the singular
  // text; with 2 it switches to the plural. The tooltip is rebuilt with it so that both stay
  // consistent.
  if (deleteSite->text() != Caption(deleteId)) {
    deleteSite->setText(Caption(deleteId));
    deleteSite->setIconText(Caption(deleteId));
    deleteSite->setToolTip(ScreenTip(engine_.Options().GetInt("HintMode"), Caption(deleteId),
                                     Label(ActionSpec(DeleteSite).TipId), deleteSite->shortcut()));
  }
  for (auto &[b, sub] : subMenuButtons_) b->setEnabled(RuleEnabled(sub->Rule, c));
  refreshButton_->setEnabled(c.RibbonEnabled);
  // Drop-downs and pickers are disabled while a walk runs, as well as whenever the ribbon is
  // disabled.
  for (auto &[b, id] : dropDowns_) b->setEnabled(c.RibbonEnabled && !c.Walking);
  for (TPicker &p : pickers_) p.combo->setEnabled(c.RibbonEnabled && !c.Walking);
  // Only 100, 300 and 1000 ms check a refresh action; any other interval leaves all three
  // unchecked.
  Action(RefreshHigh)->setChecked(refreshInterval_ == 100);
  Action(RefreshMedium)->setChecked(refreshInterval_ == 300);
  Action(RefreshLow)->setChecked(refreshInterval_ == 1000);
}

void TMainWindow::RebuildRecentSessions() {
  TMRUList &recent = engine_.Options().RecentSessions();
  // The Changed flag is consumed here, so the menu is rebuilt only after the recent list was
  // modified; DeleteMRU calls KeepFirst and then comes here.
  if (!recent.Changed) return;
  recent.Changed = false;
  const bool showDates = engine_.Options().GetBool("ShowDateSession");
  const int dateFormat = engine_.Options().GetInt("FormatCompleteDate");
  QStringList entries;
  for (std::size_t i = 0; i < recent.Count(); ++i) {
    const TMRU *entry = recent.Item(i);
    QString text = QFileInfo(ToQ(entry->Path)).fileName();
    // The file's date in the chosen complete-date format, when it is known.
    if (const QDateTime date = DateTimeFromDays(entry->Date); showDates && date.isValid())
      text += QStringLiteral(" - ") + CompleteDateText(date, dateFormat);
    entries << text;
  }
  ribbon_->ApplicationMenu()->SetRecentEntries(
      entries, [this](int index) { session_->OpenRecent(static_cast<std::size_t>(index)); });
}

void TMainWindow::UpdateCaption() {
  QString caption = ToQ(ProgramVersionText());
  // Until the start-up checks end, the caption shows only the program version; after them it
  // becomes, for example, "<version> : work.ses".
  if (!startupPending_ && !sessionFile_.isEmpty()) caption += QStringLiteral(" : ") + QFileInfo(sessionFile_).fileName();
  setWindowTitle(caption);
  setAccessibleName(caption);
}

void TMainWindow::SetSessionFileName(const QString &path) {
  sessionFile_ = path;
  UpdateCaption();
}

bool TMainWindow::ConfirmCloseSession() {
  // An empty session closes without a question.
  if (engine_.Sites().Count() == 0 && engine_.Ims().Count() == 0) return true;
  TTaskDialog dialog(this);
  dialog.setObjectName(QStringLiteral("CloseSessionDlg"));
  dialog.SetTitle(Label(msg::SessionManager));
  dialog.SetInstruction(DialogText(msg::ClosingCurrentSession));
  dialog.SetContent(DialogText(msg::AboutCloseCurrentSession));
  dialog.SetIcon(TTaskIcon::Question);
  dialog.SetButtons({kTaskYes, kTaskNo});
  // Only Yes confirms; any other result keeps the session open.
  return dialog.Execute() == kTaskYes;
}

void TMainWindow::OpenMakerPage(int pageId, const char *component, TAction command) {
  OpenAddressOrReport(this, *urlOpener_, DecorateLink(GetCatalogText(pageId), component), Action(command)->text());
}

void TMainWindow::ShowAbout() {
  TAboutBox box(this);
  box.exec();
}

void TMainWindow::ShowWhatsNew() {
  TWhatsNewBox box(this, engine_.Options().GetBool("GroupedViews"));
  box.exec();
}

void TMainWindow::RunAction(TAction action) {
  // A disabled action does nothing, so the enabling rules hold for every path that reaches the
  // dispatcher.
  if (!Action(action)->isEnabled()) return;
  switch (action) {
    case Fermer: close(); break;
    case DeleteMRU:
      engine_.Options().RecentSessions().KeepFirst();
      RebuildRecentSessions();
      break;
    case AddSite: AddSiteCommand(); break;
    case EditSite: EditSiteCommand(); break;
    case DeleteSite: DeleteSiteCommand(); break;
    case Explore:
    case ExplorePage: {
      const std::vector<int> rows = SelectedRows();
      // Explore and ExplorePage need exactly one selected site; a target of "-" opens nothing.
      if (rows.size() != 1) break;
      const std::size_t row = static_cast<std::size_t>(rows.front());
      const std::string target = action == Explore ? engine_.Sites().Item(row).URL
                                                   : engine_.Sites().Row(row).SubItems[TSiteTableModel::kScannedPageColumn - 1];
      if (target != "-") OpenAddressOrReport(this, *urlOpener_, target, Action(action)->text());
      break;
    }
    case SelectAll: siteReport_->selectAll(); break;
    case SelectNone: siteSelection_->clearSelection(); break;
    case SelecInvert: {
      // A selection from the first cell to the last cell, toggled by whole rows, inverts the
      // selection of every site.
      QItemSelection all(siteModel_->index(0, 0), siteModel_->index(siteModel_->rowCount() - 1, TSiteTableModel::kColumns - 1));
      siteSelection_->select(all, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
      break;
    }
    case Execute: ExecuteCommand(); break;
    case Stop: StopCommand(); break;
    case ShowLogForm:
      // The check state is both saved in the options and applied to the box's visibility.
      engine_.Options().SetParameter("LoggingShowBox", Action(action)->isChecked());
      logBox_->setVisible(Action(action)->isChecked());
      break;
    case ShowResultBox:
      engine_.Options().SetParameter("ResultShowBox", Action(action)->isChecked());
      rightPager_->setVisible(Action(action)->isChecked());
      break;
    case RefreshHigh: SetRefreshInterval(100); break;
    case RefreshMedium: SetRefreshInterval(300); break;
    case RefreshLow: SetRefreshInterval(1000); break;
    case ViewStyleIcon: SetSiteViewStyle(TSiteViewStyle::Icon); break;
    case ViewStyleSmallIcon: SetSiteViewStyle(TSiteViewStyle::SmallIcon); break;
    case ViewStyleList: SetSiteViewStyle(TSiteViewStyle::List); break;
    case ViewStyleReport: SetSiteViewStyle(TSiteViewStyle::Report); break;
    case Help: OpenMakerPage(msg::HelpPageAddress, "Help", Help); break;
    case HomePage: OpenMakerPage(msg::HomePageAddress, "HomePage", HomePage); break;
    case Support: OpenMakerPage(msg::SupportPageAddress, "Support", Support); break;
    case Solutions: OpenMakerPage(msg::SolutionsPageAddress, "Solutions", Solutions); break;
    case CLUF: OpenMakerPage(msg::LicencePageAddress, "CLUF", CLUF); break;
    case About: ShowAbout(); break;
    case WhatsNew: ShowWhatsNew(); break;
    default:
      // Commands not handled above go first to the dialog commands, then to the session commands;
      // if neither takes them, "not available" is shown.
      if (RunDialogCommand(action) || session_->Run(action)) break;
      ShowNotAvailable(this, Action(action)->text());
      break;
  }
  // Runs after every command, including those that ended early, such as Explore with no single
  // selection.
  RefreshAll();
}

void TMainWindow::showEvent(QShowEvent *event) {
  QMainWindow::showEvent(event);
  // Only the first show schedules the checks; the 500 ms delay lets the window appear before any
  // dialog.
  if (shownOnce_) return;
  shownOnce_ = true;
  if (startupPending_) QTimer::singleShot(500, this, [this] { RunStartupChecks(); });
}

void TMainWindow::RunStartupChecks() {
  auto warn = [this](const char *name, int title, int instruction, const QString &content) {
    TTaskDialog dialog(this);
    dialog.setObjectName(QString::fromLatin1(name));
    dialog.SetTitle(Label(title));
    dialog.SetInstruction(DialogText(instruction));
    dialog.SetContent(content);
    dialog.SetIcon(TTaskIcon::Warning);
    dialog.SetButtons({kTaskOk});
    return dialog.Execute();
  };
  // A screen narrower than 1280 pixels gets the resolution warning.
  if (QScreen *screen = this->screen(); screen && screen->geometry().width() < 1280)
    warn("ResolutionDlg", msg::Warning, msg::ScreenResolution, DialogText(msg::ScreenResolutionXProduct));
  if (engine_.Options().GetBool("AlertOnMonoProcessor")) {
    TTaskDialog dialog(this);
    dialog.setObjectName(QStringLiteral("MonoProcWarningDlg"));
    dialog.SetTitle(Label(msg::ProcessorsThreads));
    dialog.SetInstruction(DialogText(msg::SingleProcessorComputer));
    dialog.SetContent(DialogText(msg::ComputerHasOnlyOne));
    dialog.SetIcon(TTaskIcon::Warning);
    dialog.SetButtons({kTaskOk});
    // Shown through ShowAlert with the "AlertOnMonoProcessor" option rather than through a plain
    // Execute.
    ShowAlert(engine_.Options(), "AlertOnMonoProcessor", dialog, 62, kTaskOk);
  }
  if (!tlsAvailable_) {
    // Without TLS, the SSL option is turned off before the user is told about it.
    engine_.Options().SetParameter("AgentHandleSSL", false);
    TTaskDialog dialog(this);
    dialog.setObjectName(QStringLiteral("SSLErrorDlg"));
    dialog.SetTitle(Label(msg::SSLSupport));
    dialog.SetInstruction(DialogText(msg::InitializationError));
    dialog.SetContent(DialogText(msg::ErrorOccurredWhileLoading));
    dialog.SetIcon(TTaskIcon::Error);
    dialog.SetButtons({kTaskOk});
    dialog.Execute();
  }
  // Version bookkeeping: the first start of a new version, else the silent check.
  updates_->RunStartupChecks();
  // A walk cut off by a crash, a kill or a power loss.
  OfferWalkRestore();
  // Cleared only after every check, so the caption gains the session file name from here on.
  startupPending_ = false;
  UpdateCaption();
  // Last of all, the last session when "AutoOpenSession" asks for it.
  if (openLastSession_) session_->OpenLastSessionAtStartup();
}

void TMainWindow::closeEvent(QCloseEvent *event) {
  // Ignored while a stop is in progress and once closing has begun, so a second close request
  // cannot repeat the questions and saving.
  if (engine_.Core().WalkStopping() || closing_) {
    event->ignore();
    return;
  }
  // An update waiting to be installed with a restart has the say: its
  // countdown ends in the installer (closing goes on without a question about
  // the session) or in a refusal. Otherwise the session's question.
  const bool installing = updates_->Downloaded() && updates_->RestartRequested();
  // During an update install the update manager's QueryClose decides; otherwise the session
  // question decides.
  if (installing ? !updates_->QueryClose() : !ConfirmCloseSession()) {
    event->ignore();
    return;
  }
  closing_ = true;
  alerts_.SetClosing(true);
  // A running walk is stopped before the engine saves.
  if (engine_.Core().WalkRunning()) engine_.Core().Stop();
  engine_.Save();
  // The update install is handed to the program's exit.
  updates_->InstallAtExit();
  event->accept();
}

}  // namespace skimbolt::gui
