#pragma once
// The main window: ribbon, application menu and quick-access toolbar, the
// site view (four styles), the right pager with the IM view and the
// statistics, the log box, the splitters and the status bar; every command
// of the action table with its enabling rule; the refresh cadence while a
// walk runs; the language and colour-scheme appliers; closing. Main thread.
//
// Its definitions are spread by part: MainWindow.cpp (building, the command
// dispatcher, start-up checks, closing), MainWindowRibbon.cpp (actions,
// ribbon, texts and look), MainWindowViews.cpp, MainWindowStatusBar.cpp,
// MainWindowSites.cpp (site and walk commands), MainWindowBusy.cpp and
// MainWindowDialogs.cpp.

#include <QMainWindow>
#include <QPixmap>
#include <QPointer>

#include <array>
#include <chrono>
#include <memory>
#include <string>

#include "adapters/GuiCrawlAlerts.h"
#include "window/ActionTable.h"
#include "window/BusyWork.h"
#include "window/RibbonTable.h"

class QAbstractItemModel;
class QAction;
class QActionGroup;
class QItemSelectionModel;
class QLabel;
class QListView;
class QMenu;
class QProgressBar;
class QSplitter;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class QTreeView;
class QTreeWidget;

namespace skimbolt {
class IUrlOpener;
class TUpdateManager;
}

namespace skimbolt::gui {

class TGuiEngine;
class TGroupedRowsProxy;
class TImListModel;
class TLogBox;
class TOptionsDialog;
class TQtUpdateUi;
class TPickerCombo;
class TRibbon;
class TRibbonGroup;
class TSessionCommands;
class TSiteTableModel;

enum class TSiteViewStyle : int { Icon = 0, SmallIcon = 1, List = 2, Report = 3 };

class TMainWindow final : public QMainWindow {
  Q_OBJECT
 public:
  TMainWindow(TGuiEngine &engine, bool tlsAvailable);
  ~TMainWindow() override;

  QAction *Action(TAction action) const { return actions_[static_cast<std::size_t>(action)]; }
  // Where the window's addresses go (the maker's pages, a site, the page of
  // an identifier): the desktop's opener unless a test gives another.
  void SetUrlOpener(IUrlOpener &opener) { urlOpener_ = &opener; }
  TActionContext ActionContext() const;

  void ApplyInterfaceTexts();
  void ApplyLookAndFeel();
  void ApplyViewOptions();
  void RefreshAll();
  void UpdateActionStates();
  void UpdateStatusBar();
  void ResetStatusBar();
  bool ConfirmCloseSession();
  // Switches the interface language (0 English, 1 French) and relabels.
  void SetLanguage(int language);
  void SetSiteViewStyle(TSiteViewStyle style);
  TSiteViewStyle SiteViewStyle() const { return viewStyle_; }
  // Session file shown in the caption (empty: none).
  void SetSessionFileName(const QString &path);
  // The start-up checks run once, 500 ms after the first show.
  void SetStartupChecks(bool enabled) { startupPending_ = enabled; }
  // The start-up checks end by opening the last session when
  // "AutoOpenSession" asks for it (not when a session file was given).
  void SetOpenLastSessionAtStartup(bool enabled) { openLastSession_ = enabled; }
  // Adds a site without dialog (the demo session, a command-line URL).
  bool AddSiteQuietly(const QString &url);

  // While a long operation runs: the ribbon disabled, its state text and
  // progress in the status bar; TBusyWork::None ends it.
  void SetLongWork(TBusyWork work);
  TBusyWork LongWork() const { return busyWork_; }
  // A step of the running operation's counter (0 to 100): the bar follows
  // and the window repaints.
  void ShowLongWorkProgress(double percent);
  // The same on a bar that runs to `maximum` (two-pass exports: 200).
  void ShowLongWorkProgress(double position, double maximum);
  TSessionCommands &Session() { return *session_; }

  TGuiCrawlAlerts &Alerts() { return alerts_; }
  TLogBox *LogBox() const { return logBox_; }
  QTreeView *SiteReportView() const { return siteReport_; }
  QTreeView *ImView() const { return imView_; }
  // The collected identifiers, one row each, whatever the view's grouping.
  TImListModel *ImModel() const { return imModel_; }
  QTreeWidget *StatView() const { return statView_; }
  QLabel *StateField() const { return sbState_; }
  QLabel *FoundField() const { return sbFound_; }
  TRibbon *Ribbon() const { return ribbon_; }
  int RefreshInterval() const { return refreshInterval_; }

  // The options dialog on `page` (0: the page shown last) with a blinking
  // marker (0 none); the dialog's result.
  int ShowOptions(int page, int blink = 0);
  TUpdateManager &Updates() { return *updates_; }
  // Commands.
  void StartNewSession();
  // After the session operations cleared the session: the walk's state, the
  // journal, the log and the views start afresh.
  void SessionWasReset();
  // A walk runs or is being stopped.
  bool WalkActive() const;
  void AddSiteCommand();
  void EditSiteCommand();
  void DeleteSiteCommand();
  void ExecuteCommand();
  void StopCommand();
  // Lays the icon views out again after rows came or went in bulk.
  void ReapplySiteViewStyle();
  // A walk that did not end (its journal says so) is offered for restoring:
  // its sites with their states, its results, and the sites that did not
  // end go on at the next Execute. True when it was restored.
  bool OfferWalkRestore();

 protected:
  void closeEvent(QCloseEvent *event) override;
  void showEvent(QShowEvent *event) override;

 private:
  void BuildActions();
  void BuildRibbon();
  void AddRibbonPicker(TRibbonGroup *group, const TRibbonPicker &picker, int labelId);
  void BuildViews();
  void BuildStatusBar();
  void RunAction(TAction action);
  void RefreshIfDue();
  void RebuildStatistics();
  void RefreshStatisticsView();
  void RebuildRecentSessions();
  void UpdateCaption();
  void RunStartupChecks();
  // Every walk keeps a journal (journal/JournalFolder.h); a walk that ended
  // and a session reset close it.
  void OpenWalkJournal();
  void CloseWalkJournal();
    void OpenMakerPage(int pageId, const char *component, TAction command);
  void SetRefreshInterval(int milliseconds);
  // The identifier view grouped by network (through the grouping proxy) or plain.
  void ShowImsGrouped(bool grouped);
  void SetImViewModel(QAbstractItemModel *model);
  void ShowAbout();
  void ShowWhatsNew();
  std::vector<int> SelectedRows() const;
  // After a user Stop: the termination bar shown full a moment, then hidden.
  void ShowStopEnded();

  TGuiEngine &engine_;
  TGuiCrawlAlerts alerts_;
  TOptionsDialog *optionsDialog_ = nullptr;
  void BuildUpdateChecker();
  // The commands whose windows live in their own files; false for others.
  bool RunDialogCommand(TAction action);
  std::unique_ptr<TQtUpdateUi> updateUi_;
  std::unique_ptr<TUpdateManager> updates_;
  bool updateBusy_ = false;
  bool tlsAvailable_;
  std::array<QAction *, kActionCount> actions_{};
  QActionGroup *refreshGroup_ = nullptr;
  QActionGroup *styleGroup_ = nullptr;

  TRibbon *ribbon_ = nullptr;
  std::array<int, kRibbonTabCount> tabs_{};  // the ribbon's tab index of each TRibbonTab
  struct TGroupText {
    TRibbonGroup *group;
    int captionId;
    QToolButton *optionsButton = nullptr;  // the caption button opening the options, if any
  };
  std::vector<TGroupText> groups_;
  std::vector<std::pair<QLabel *, int>> ribbonLabels_;
  std::vector<std::pair<QToolButton *, int>> dropDowns_;
  struct TPicker {
    TPickerCombo *combo;
    std::string option;
    std::array<int, 3> entries;
    int labelId;  // the label before it, its accessible name
  };
  std::vector<TPicker> pickers_;
  void FillPicker(const TPicker &picker);
  std::vector<std::pair<QMenu *, int>> menus_;
  std::vector<std::pair<QAction *, int>> menuTitles_;
  std::vector<std::pair<QToolButton *, const TRibbonSubMenu *>> subMenuButtons_;  // the application menu's

  TSiteTableModel *siteModel_ = nullptr;
  TImListModel *imModel_ = nullptr;
  TGroupedRowsProxy *imGroups_ = nullptr;
  QStackedWidget *siteStack_ = nullptr;
  QTreeView *siteReport_ = nullptr;
  QListView *siteIcons_ = nullptr;
  QItemSelectionModel *siteSelection_ = nullptr;
  QTabWidget *rightPager_ = nullptr;
  QTreeView *imView_ = nullptr;
  QTreeWidget *mailView_ = nullptr;
  QTreeWidget *urlView_ = nullptr;
  QTreeWidget *statView_ = nullptr;
  TLogBox *logBox_ = nullptr;
  QSplitter *splitter1_ = nullptr;
  QSplitter *splitter2_ = nullptr;
  QMenu *sitePopup_ = nullptr;

  QLabel *sbTime_ = nullptr;
  QLabel *sbFound_ = nullptr;
  QLabel *sbState_ = nullptr;
  QLabel *sbTimeIcon_ = nullptr, *sbFoundIcon_ = nullptr, *sbStateIcon_ = nullptr;
  QProgressBar *progress_ = nullptr;
  QToolButton *refreshButton_ = nullptr;
  QMenu *refreshMenu_ = nullptr;
  QAction *refreshTitle_ = nullptr;
  std::vector<QToolButton *> statusButtons_;

  TSiteViewStyle viewStyle_ = TSiteViewStyle::Report;
  int refreshInterval_ = 300;
  std::chrono::steady_clock::time_point lastRefresh_{};
  QTimer *refreshTimer_ = nullptr;
  bool startupPending_ = false;
  bool openLastSession_ = false;
  bool shownOnce_ = false;
  bool sessionJustReset_ = true;
  bool closing_ = false;
  IUrlOpener *urlOpener_ = nullptr;
  bool wasActive_ = false;
  QString sessionFile_;
  bool longWork_ = false;
  TBusyWork busyWork_ = TBusyWork::None;
  // The state field shows a catalog text, kept as its id and the percentage
  // it shows (-1: none) so that a switch of language relabels it (id 0: none).
  struct TStateText {
    int Id = 0;
    int Percent = -1;
  };
  void SetStateText(int id, int percent = -1);
  void ShowStateText();
  TStateText stateText_;
  struct TStateField {
    TStateText Text;
    QPixmap Icon;
    bool Enabled = false;
  } savedState_;
  // The language the window's texts were last written in (-1: none yet).
  int textsLanguage_ = -1;
  // The site rows in the current language (their state names).
  void RelabelSiteRows();
  int shownProgress_ = -1;
  std::chrono::steady_clock::time_point lastProgressPaint_{};
  bool stopBarHeld_ = false;
  std::unique_ptr<TSessionCommands> session_;
};

}  // namespace skimbolt::gui
