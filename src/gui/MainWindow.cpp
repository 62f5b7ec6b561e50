/*
 * Builds the main window and keeps it in step with the crawl engine: actions come from the action
 * table, and a ribbon, two site views sharing one selection, a right pager of statistics and
 * identifiers, a log box and a status bar show them. Every command passes through RunAction, which
 * ends with RefreshAll. The driver's refresh callback and a 100 ms timer repaint figures and
 * states, limited by the chosen refresh interval. All texts come from catalog ids in
 * ApplyInterfaceTexts, so a language change only reruns it. A walk's journal opens at Execute and
 * closes when the walk is seen to end.
 */
#include "MainWindow.h"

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

#include "AboutBox.h"
#include "AddressReport.h"
#include "AlertRule.h"
#include "ColorScheme.h"
#include "DateText.h"
#include "DesktopUrlOpener.h"
#include "GuiEngine.h"
#include "GuiText.h"
#include "Icons.h"
#include "GroupedRowsProxy.h"
#include "ImListModel.h"
#include "InterfaceLanguage.h"
#include "LastColumnFill.h"
#include "LogBox.h"
#include "ProgramVersion.h"
#include "Ribbon.h"
#include "SiteDialog.h"
#include "SiteTableModel.h"
#include "SessionCommands.h"
#include "TaskDialog.h"
#include "UpdateUi.h"
#include "WhatsNewBox.h"
#include "analysis/im/ImResults.h"
#include "catalog/MakerPages.h"
#include "catalog/MessageCatalog.h"
#include "config/Options.h"
#include "config/RecentSessions.h"
#include "crawl/CrawlDriver.h"
#include "crawl/SessionStatistics.h"
#include "crawl/SiteList.h"
#include "crawl/SiteWalkerCapabilities.h"
#include "engine/Engine.h"
#include "journal/JournalFile.h"
#include "journal/JournalFolder.h"
#include "journal/JournalKeeper.h"
#include "journal/JournalTexts.h"
#include "session/SessionOperations.h"
#include "update/UpdateManager.h"

namespace skimbolt::gui {

namespace {

using enum TAction;

// Catalog ids used by the window.
constexpr int kRecentHeaderId = 3208;
constexpr int kRefreshTitleId = 3004;
constexpr int kWalkingId = 3082, kFoundId = 3081, kTerminatingId = 3080, kReadyId = 3202;
constexpr int kInterruptedId = 8506, kInterruptedTipId = 8507;
constexpr int kCloseSessionTitleId = 5026, kCloseSessionInstructionId = 5024, kCloseSessionContentId = 5025;
constexpr int kStatPageId = 3114, kImPageId = 3113;
constexpr int kLogToggleHintId = 8706, kResultToggleHintId = 8705;
// Indexed by a view-style action's offset from ViewStyleIcon, in the order Icon, SmallIcon, List,
// Report.
constexpr int kViewStyleHintIds[4] = {8707, 8708, 8709, 8710};
// Below this the site view scrolls instead of narrowing its progress column.
constexpr int kMinimumProgressWidth = 150;
constexpr int kRefreshHintId = 8711, kAppMenuHintId = 3213, kAppMenuTipId = 3214;
// Accessible names of the time, count, state and progress fields, in that order.
constexpr int kFieldNameIds[4] = {8715, 8716, 8717, 8718};
// Accessible names of the site views, the identifiers view, the statistics view and the log box,
// in that order.
constexpr int kViewNameIds[4] = {8719, 8720, 8721, 8722};

// Hours are not wrapped at 24, minutes and seconds take two digits each, and the milliseconds are
// truncated: 3 725 400 ms gives "1:02:05", 100 hours gives "100:00:00".
QString ElapsedText(std::chrono::milliseconds elapsed) {
  const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
  return QStringLiteral("%1:%2:%3")
      .arg(seconds / 3600)
      .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
      .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// The statistics view's rows: a heading id (negative: a statistic number), 0 for an empty row.
struct TStatRow {
  // The catalog id of a section heading; 0 when the row carries a statistic or is blank.
  int heading;
  // The statistic number shown by the row, 1..26 with the sections below; 0 for heading and blank
  // rows.
  int statistic;
};
// A blank first row, then for each section its heading row and one row per statistic, with a blank
// row between sections: 1 + 6 headings + 26 statistics + 5 separators gives 38 rows.
std::vector<TStatRow> StatisticRows() {
  std::vector<TStatRow> rows{{0, 0}};
  // Each entry pairs a heading id with the inclusive range of statistic numbers under it; together
  // the ranges cover 1..26 without gaps.
  const std::pair<int, std::pair<int, int>> sections[] = {
      {3103, {1, 9}}, {3115, {10, 14}}, {3122, {15, 17}}, {3116, {18, 20}}, {3129, {21, 23}}, {3133, {24, 26}}};
  bool first = true;
  for (const auto &[heading, range] : sections) {
    // The separator goes before every heading but the first, so the list ends on the last
    // statistic, not on a blank row.
    if (!first) rows.push_back({0, 0});
    first = false;
    rows.push_back({heading, 0});
    for (int s = range.first; s <= range.second; ++s) rows.push_back({0, s});
  }
  return rows;
}

}  // namespace

TMainWindow::TMainWindow(TGuiEngine &engine, bool tlsAvailable)
    : engine_(engine), alerts_(this, engine.Options()), tlsAvailable_(tlsAvailable) {
  setObjectName(QStringLiteral("MainForm"));
  urlOpener_ = &DesktopUrlOpener();
  setWindowIcon(ApplicationIcon());
  setMinimumSize(750, 550);
  // From here the driver's questions reach this window's alerts instead of the forwarder's default
  // answers; the destructor detaches them again.
  engine_.SetAlerts(&alerts_);
  // The alerts open the options dialog through this window, passing the page and the blink
  // argument on unchanged.
  alerts_.SetOptionsOpener([this](int page, int blink) { ShowOptions(page, blink); });
  // Actions come first: the ribbon, the views and the status bar all look them up through Action()
  // while they are built.
  BuildActions();
  BuildRibbon();
  BuildViews();
  BuildStatusBar();
  BuildUpdateChecker();
  // The session commands are made once every widget exists, since they receive the whole window.
  session_ = std::make_unique<TSessionCommands>(*this, engine_, tlsAvailable_);
  // logBox_ only exists after BuildViews; until now log lines reached the engine's forwarder,
  // which drops them while it has no target.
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
    UpdateActionStates();
    RefreshIfDue();
  });

  // The timer runs for the window's whole life, walk or not, because it is what notices a walk
  // ending.
  refreshTimer_ = new QTimer(this);
  refreshTimer_->setInterval(100);
  // wasActive_ holds the state seen on the previous tick, so the active-to-idle edge triggers the
  // final refresh and the journal close once per ending seen.
  connect(refreshTimer_, &QTimer::timeout, this, [this] {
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

  // The identifiers page is the one shown first; BuildViews hides the mail and URL pages.
  rightPager_->setCurrentWidget(imView_);
  // 300 ms is the medium speed, so UpdateActionStates checks RefreshMedium.
  SetRefreshInterval(300);
  // The session operations clear the session and call SessionWasReset back, which resets the walk
  // and the status line before the texts are applied.
  StartNewSession();
  ApplyViewOptions();
  resize(1180, 760);
}

TMainWindow::~TMainWindow() {
  // A walk that has ended (or was stopped) before the refresh timer noticed
  // it: its journal is closed as the timer would have closed it, so that the
  // next start does not offer to go on with it.
  if (!WalkActive()) CloseWalkJournal();
  // The engine outlives the window, so every pointer and callback into it is withdrawn here;
  // without the last one the driver's refresh callback would call into a destroyed window.
  engine_.SetAlerts(nullptr);
  engine_.SetLog(nullptr);
  engine_.Core().SetOnRefresh(nullptr);
}

// One QAction per action-table row, stored in actions_ at the index of its id, where Action()
// finds it again.
void TMainWindow::BuildActions() {
  for (const TActionEntry &layout : ActionTable()) {
    auto *action = new QAction(this);
    action->setObjectName(QString::fromLatin1(layout.Name.data(), static_cast<qsizetype>(layout.Name.size())));
    action->setIcon(ActionIcon(layout.Id));
    if (!layout.Shortcut.empty())
      action->setShortcut(QKeySequence(QString::fromLatin1(layout.Shortcut.data(), static_cast<qsizetype>(layout.Shortcut.size()))));
    // WindowShortcut lets each shortcut work anywhere in this window, whether the focus is in the
    // ribbon, a view or the log.
    action->setShortcutContext(Qt::WindowShortcut);
    action->setCheckable(layout.Checkable);
    const TAction id = layout.Id;
    // Every trigger, from a menu, the ribbon or a shortcut, goes through RunAction, so the enable
    // check and the final RefreshAll apply to all of them.
    connect(action, &QAction::triggered, this, [this, id] { RunAction(id); });
    addAction(action);
    actions_[static_cast<std::size_t>(layout.Id)] = action;
  }
  // QActionGroup is exclusive by default: checking one refresh speed or one view style unchecks
  // the others.
  refreshGroup_ = new QActionGroup(this);
  for (TAction a : {RefreshHigh, RefreshMedium, RefreshLow}) refreshGroup_->addAction(Action(a));
  styleGroup_ = new QActionGroup(this);
  for (TAction a : {ViewStyleIcon, ViewStyleSmallIcon, ViewStyleList, ViewStyleReport}) styleGroup_->addAction(Action(a));
}

// Captions are not set here: each ribbon part is recorded with its catalog id in groups_, menus_,
// menuTitles_, ribbonLabels_, dropDowns_ or pickers_, and ApplyInterfaceTexts fills them in, again
// after each language change.
void TMainWindow::BuildRibbon() {
  ribbon_ = new TRibbon(this);
  setMenuWidget(ribbon_);
  TApplicationMenu *menu = ribbon_->ApplicationMenu();
  for (TAction a : {NewSession, SaveSession, SaveSessionAs, OpenSession, AddSession}) menu->AddCommand(Action(a));
  // Each section title is an empty section action stored with its id, and the menu itself is
  // stored with its caption id.
  auto subMenu = [&](int captionId, std::initializer_list<std::pair<int, std::vector<TAction>>> sections) {
    auto *m = new QMenu(this);
    m->setToolTipsVisible(true);
    for (const auto &[titleId, entries] : sections) {
      QAction *title = m->addSection(QString());
      menuTitles_.push_back({title, titleId});
      for (TAction a : entries) m->addAction(Action(a));
    }
    menus_.push_back({m, captionId});
    return m;
  };
  exportSitesButton_ = menu->AddSubMenu(
      subMenu(3209, {{3211, {ExportSiteAsText, ExportSiteAsClipBoard}}, {3253, {ExportSiteAsHTF, ExportSiteAsXLS, ExportSiteAsXML}}}),
      ActionIcon(ExportSiteAsText));
  importButton_ = menu->AddSubMenu(subMenu(3216, {{3217, {ImportSiteAsText}}}), ActionIcon(ImportSiteAsText));
  exportImsButton_ = menu->AddSubMenu(
      subMenu(3210, {{3212, {ExportMailAsSimpleXLS, ExportMailAsText, ExportMailAsClipBoard}},
                     {3252, {ExportMailAsHTF, ExportMailAsXLS, ExportMailAsXML}}}),
      ActionIcon(ExportMailAsText));
  menu->AddBottomCommand(Action(DeleteMRU));
  menu->AddBottomCommand(Action(Fermer));
  for (TAction a : {NewSession, SaveSession, OpenSession}) ribbon_->AddQuickAccess(a == NewSession ? Action(a) : Action(a));
  ribbon_->HelpButton()->setDefaultAction(Action(Help));
  ribbon_->HelpButton()->setToolButtonStyle(Qt::ToolButtonIconOnly);

  homeTab_ = ribbon_->AddTab();
  settingsTab_ = ribbon_->AddTab();
  toolsTab_ = ribbon_->AddTab();
  // A caption id of 0 stands for the product name when ApplyInterfaceTexts sets the captions.
  auto group = [&](int tab, int captionId) {
    TRibbonGroup *g = ribbon_->AddGroup(tab);
    groups_.push_back({g, captionId});
    return g;
  };
  TRibbonGroup *g = group(homeTab_, 3201);
  g->AddLarge(Action(AddSite));
  g->AddSmall(Action(EditSite));
  g->AddSmall(Action(DeleteSite));
  g->AddSmall(Action(Explore));
  g = group(homeTab_, 3148);
  g->AddLarge(Action(Execute));
  g->AddLarge(Action(Stop));
  g = group(homeTab_, 3192);
  g->AddLarge(Action(PasteSite));
  g->AddSmall(Action(CutSite));
  g->AddSmall(Action(CopySite));
  g->AddSmall(Action(ReinjectSite));

  g = group(settingsTab_, 3167);
  g->AddLarge(Action(Option));
  g->AddSmall(Action(RBlackList));
  auto *scripted = new QMenu(this);
  scripted->addAction(Action(RRedirectFinder));
  scripted->addAction(Action(RRedirectCleaner));
  dropDowns_.push_back({g->AddDropDown(scripted, ActionIcon(RRedirectFinder), false), 3182});
  // A combo bound to a three-valued integer option; it is refilled just before each popup, so its
  // entries are in the current language and its selection is the option's present value, clamped
  // to 0..2.
  auto picker = [&](TRibbonGroup *target, const char *option, std::array<int, 3> entries, const char *name, int labelId) {
    auto *combo = new TPickerCombo(target);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(22);
    combo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    pickers_.push_back({combo, option, entries, labelId});
    // The lambdas keep the picker's index rather than a reference into pickers_, which grows with
    // every picker added.
    const std::size_t index = pickers_.size() - 1;
    connect(combo, &TPickerCombo::AboutToShowPopup, this, [this, index] {
      TPicker &p = pickers_[index];
      // Signals stay blocked while the items are cleared and refilled, so the rebuild emits no
      // index-change signals.
      const QSignalBlocker block(p.combo);
      p.combo->clear();
      for (int id : p.entries) p.combo->addItem(Label(id));
      p.combo->setCurrentIndex(std::clamp(engine_.Options().GetInt(p.option), 0, 2));
    });
    // activated fires only for a choice the user makes; the chosen index, 0..2, is stored as the
    // option's value.
    connect(combo, &QComboBox::activated, this, [this, index](int chosen) {
      engine_.Options().SetParameter(pickers_[index].option, std::int32_t{chosen});
    });
    target->AddSmallWidget(combo);
    return combo;
  };
  g = group(settingsTab_, 3169);
  auto label = [&](TRibbonGroup *target, int id) { ribbonLabels_.push_back({target->AddLabel(), id}); };
  label(g, 3171);
  g->AddSmall(Action(RWalkerExclusion));
  g->AddSmall(Action(RWalkerinclusion));
  g->NewColumn();
  picker(g, "ScannerLinkIEMode", {2103, 2104, 2102}, "LinksSearching", 3171);
  g->NewColumn();
  label(g, 3172);
  g->AddSmall(Action(RScannerExclusion));
  g->AddSmall(Action(RScannerInclusion));
  g->NewColumn();
  picker(g, "ScannerMailIEMode", {2103, 2104, 2102}, "MailsSearching", 3172);
  g->CaptionButton()->setObjectName(QStringLiteral("AnalyzeOptionsButton"));
  connect(g->CaptionButton(), &QToolButton::clicked, this, [this] { ShowOptions(10); });
  g = group(settingsTab_, 3224);
  label(g, 3278);
  g->AddSmall(Action(RIMExclusion));
  g->AddSmall(Action(RIMInclusion));
  g->NewColumn();
  picker(g, "FinderIMIEMode", {2220, 2221, 2222}, "IMCollecting", 3278);
  g->CaptionButton()->setObjectName(QStringLiteral("IMOptionsButton"));
  connect(g->CaptionButton(), &QToolButton::clicked, this, [this] { ShowOptions(14); });

  g = group(toolsTab_, 0);  // the product name
  g->AddLarge(Action(Update));
  g->AddSmall(Action(WhatsNew));
  g->AddSmall(Action(About));
  g = group(toolsTab_, 3153);
  g->AddLarge(Action(CLUF));
  g = group(toolsTab_, 3154);
  g->AddLarge(Action(Help));
  g->AddSmall(Action(HomePage));
  g->AddSmall(Action(Support));
  g->AddSmall(Action(Solutions));
}

void TMainWindow::BuildViews() {
  siteModel_ = new TSiteTableModel(engine_.Sites(), this);
  imModel_ = new TImListModel(engine_.Ims(), this);

  siteStack_ = new QStackedWidget(this);
  siteReport_ = new QTreeView(siteStack_);
  siteReport_->setObjectName(QStringLiteral("SiteView"));
  siteReport_->setModel(siteModel_);
  siteReport_->setRootIsDecorated(false);
  siteReport_->setUniformRowHeights(true);
  siteReport_->setAlternatingRowColors(true);
  siteReport_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  siteReport_->setSelectionBehavior(QAbstractItemView::SelectRows);
  siteReport_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  siteReport_->setContextMenuPolicy(Qt::CustomContextMenu);
  // The designed widths, widened where a caption of the interface language
  // needs more ("Niveau" is wider than "Level").
  const auto fitColumns = [this] {
    QHeaderView *header = siteReport_->header();
    // Columns whose designed width is 0 or less keep the width Qt gives them.
    for (int c = 0; c < TSiteTableModel::kColumns; ++c)
      if (TSiteTableModel::ColumnWidth(c) > 0)
        siteReport_->setColumnWidth(c, std::max(TSiteTableModel::ColumnWidth(c), header->sectionSizeHint(c)));
  };
  fitColumns();
  // Header texts change when the model applies a new language, so the widths are fitted again
  // then.
  connect(siteModel_, &QAbstractItemModel::headerDataChanged, this, fitColumns);
  // The progress column fills the rest, but a narrow window scrolls rather
  // than squeezing it out of reach.
  KeepLastColumnReadable(siteReport_, kMinimumProgressWidth);
  // The icon view takes the report view's selection model, so a selection survives a change of
  // view style and SelectedRows reads one source.
  siteSelection_ = siteReport_->selectionModel();
  siteIcons_ = new QListView(siteStack_);
  siteIcons_->setObjectName(QStringLiteral("SiteIconView"));
  siteIcons_->setModel(siteModel_);
  siteIcons_->setSelectionModel(siteSelection_);
  siteIcons_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  siteIcons_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  siteIcons_->setContextMenuPolicy(Qt::CustomContextMenu);
  siteIcons_->setResizeMode(QListView::Adjust);
  siteIcons_->setUniformItemSizes(true);
  siteStack_->addWidget(siteReport_);
  siteStack_->addWidget(siteIcons_);

  sitePopup_ = new QMenu(this);
  for (TAction a : {CutSite, CopySite, PasteSite}) sitePopup_->addAction(Action(a));
  sitePopup_->addSeparator();
  for (TAction a : {AddSite, DeleteSite, EditSite}) sitePopup_->addAction(Action(a));
  sitePopup_->addSeparator();
  for (TAction a : {ExplorePage, Explore}) sitePopup_->addAction(Action(a));
  for (QAbstractItemView *view : std::initializer_list<QAbstractItemView *>{siteReport_, siteIcons_}) {
    // The command states are brought up to date before the popup shows, since between refreshes
    // they may lag behind the selection.
    connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint &at) {
      UpdateActionStates();
      sitePopup_->popup(view->viewport()->mapToGlobal(at));
    });
    connect(view, &QAbstractItemView::doubleClicked, this, [this] { EditSiteCommand(); });
  }
  connect(siteSelection_, &QItemSelectionModel::selectionChanged, this, [this] { UpdateActionStates(); });

  rightPager_ = new QTabWidget(this);
  rightPager_->setObjectName(QStringLiteral("RightPager"));
  // The mail and URL views are single-column trees built empty; their tabs are hidden below.
  auto emptyView = [this](const char *name) {
    auto *view = new QTreeWidget(rightPager_);
    view->setObjectName(QString::fromLatin1(name));
    view->setRootIsDecorated(false);
    view->setColumnCount(1);
    return view;
  };
  mailView_ = emptyView("MailView");
  statView_ = new QTreeWidget(rightPager_);
  statView_->setObjectName(QStringLiteral("StatView"));
  statView_->setColumnCount(3);
  statView_->setHeaderHidden(true);
  statView_->setRootIsDecorated(false);
  statView_->setFocusPolicy(Qt::NoFocus);
  statView_->setSelectionMode(QAbstractItemView::NoSelection);
  statView_->setFrameShape(QFrame::NoFrame);
  // Column 0 is kept at 1 pixel: it only carries each row's statistic number in its UserRole data.
  statView_->setColumnWidth(0, 1);
  statView_->setColumnWidth(1, 167);
  statView_->setColumnWidth(2, 70);
  // The captions take the room the pane has ("rejetées (recherche de liens)"
  // does not fit in 167 pixels); the figures keep their column on the right.
  statView_->header()->setStretchLastSection(false);
  statView_->header()->setSectionResizeMode(1, QHeaderView::Stretch);
  statView_->header()->setSectionResizeMode(2, QHeaderView::Fixed);
  imView_ = new QTreeView(rightPager_);
  imView_->setObjectName(QStringLiteral("IMView"));
  // The proxy groups the identifiers by their network role, with NetworkGroupCaption naming each
  // group.
  imGroups_ = new TGroupedRowsProxy(TImListModel::kNetworkRole, &NetworkGroupCaption, this);
  imGroups_->setSourceModel(imModel_);
  imView_->setModel(imGroups_);
  // Groups open as they appear.
  connect(imGroups_, &QAbstractItemModel::rowsInserted, imView_, [this](const QModelIndex &parent, int first, int last) {
    // Only top-level rows are groups; while the plain model is shown the expansion is skipped.
    if (parent.isValid() || imView_->model() != imGroups_) return;
    for (int row = first; row <= last; ++row) imView_->expand(imGroups_->index(row, 0));
  });
  connect(imGroups_, &QAbstractItemModel::modelReset, imView_, [this] {
    if (imView_->model() == imGroups_) imView_->expandAll();
  });
  imView_->setRootIsDecorated(false);
  imView_->setUniformRowHeights(true);
  imView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  imView_->setSelectionBehavior(QAbstractItemView::SelectRows);
  imView_->header()->setStretchLastSection(true);
  // A double-click opens the first source address of the clicked identifier; when FirstSource
  // gives an empty string nothing is opened.
  connect(imView_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
    const QString first = FirstSource(index.data(TImListModel::kSourcesRole).toString());
    if (!first.isEmpty()) urlOpener_->OpenUrl(FromQ(first));
  });
  urlView_ = emptyView("URLView");
  rightPager_->addTab(mailView_, QString());
  rightPager_->addTab(statView_, QString());
  rightPager_->addTab(imView_, QString());
  rightPager_->addTab(urlView_, QString());
  // Tabs 0 and 3 exist but stay hidden, leaving the statistics page and the identifiers page.
  rightPager_->setTabVisible(0, false);
  rightPager_->setTabVisible(3, false);

  logBox_ = new TLogBox(this);
  splitter2_ = new QSplitter(Qt::Horizontal, this);
  splitter2_->setObjectName(QStringLiteral("Splitter2"));
  splitter2_->addWidget(siteStack_);
  splitter2_->addWidget(rightPager_);
  // Extra width goes three parts to the sites and one to the pager; setSizes gives the starting
  // split.
  splitter2_->setStretchFactor(0, 3);
  splitter2_->setStretchFactor(1, 1);
  splitter2_->setSizes({820, 300});
  // The outer splitter stacks the site and pager row above the log box, sharing extra height 3:1.
  splitter1_ = new QSplitter(Qt::Vertical, this);
  splitter1_->setObjectName(QStringLiteral("Splitter1"));
  splitter1_->addWidget(splitter2_);
  splitter1_->addWidget(logBox_);
  splitter1_->setStretchFactor(0, 3);
  splitter1_->setStretchFactor(1, 1);
  splitter1_->setSizes({460, 150});
  setCentralWidget(splitter1_);
}

void TMainWindow::BuildStatusBar() {
  QStatusBar *bar = statusBar();
  bar->setSizeGripEnabled(true);
  auto *stateBox = new QWidget(bar);
  // Wide enough for the usual texts; a longer one (French) widens it.
  stateBox->setMinimumWidth(479);
  auto *stateLayout = new QHBoxLayout(stateBox);
  stateLayout->setContentsMargins(4, 0, 4, 0);
  // Each field is an icon label then a text label; the stretch factors share the box's width 1:2:2
  // among time, count and state.
  auto field = [&](QLabel *&icon, QLabel *&text, const char *name, int stretch) {
    icon = new QLabel(stateBox);
    text = new QLabel(stateBox);
    text->setObjectName(QString::fromLatin1(name));
    stateLayout->addWidget(icon);
    stateLayout->addWidget(text, stretch);
  };
  field(sbTimeIcon_, sbTime_, "SBTime", 1);
  field(sbFoundIcon_, sbFound_, "SBFound", 2);
  field(sbStateIcon_, sbState_, "SBState", 2);
  bar->addWidget(stateBox);
  // The bar shows only while a walk is stopping, as the stop's progress in percent.
  progress_ = new QProgressBar(bar);
  progress_->setObjectName(QStringLiteral("StatusProgressBar"));
  progress_->setRange(0, 100);
  progress_->setMaximumWidth(200);
  progress_->hide();
  bar->addWidget(progress_, 1);
  auto button = [&](QAction *action) {
    auto *b = new QToolButton(bar);
    b->setDefaultAction(action);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    statusButtons_.push_back(b);
    bar->addPermanentWidget(b);
    return b;
  };
  button(Action(ShowLogForm));
  button(Action(ShowResultBox));
  // The speed menu holds the same three checkable actions as refreshGroup_, under a section title
  // set with the texts.
  refreshMenu_ = new QMenu(this);
  refreshTitle_ = refreshMenu_->addSection(QString());
  for (TAction a : {RefreshHigh, RefreshMedium, RefreshLow}) refreshMenu_->addAction(Action(a));
  refreshButton_ = new QToolButton(bar);
  refreshButton_->setObjectName(QStringLiteral("RefreshSpeed"));
  refreshButton_->setMenu(refreshMenu_);
  refreshButton_->setPopupMode(QToolButton::InstantPopup);
  refreshButton_->setIcon(ActionIcon(RefreshMedium));
  refreshButton_->setAutoRaise(true);
  bar->addPermanentWidget(refreshButton_);
  auto *styles = new QWidget(bar);
  styles->setFixedWidth(98);
  auto *stylesLayout = new QHBoxLayout(styles);
  stylesLayout->setContentsMargins(0, 0, 0, 0);
  stylesLayout->setSpacing(0);
  // The four buttons show the view-style actions, whose group keeps just one of them checked.
  for (TAction a : {ViewStyleIcon, ViewStyleSmallIcon, ViewStyleList, ViewStyleReport}) {
    auto *b = new QToolButton(styles);
    b->setDefaultAction(Action(a));
    b->setAutoRaise(true);
    statusButtons_.push_back(b);
    stylesLayout->addWidget(b);
  }
  bar->addPermanentWidget(styles);
  // The status bar buttons follow the same tip setting as the ribbon, so the hint mode governs
  // their tooltips as well.
  for (QToolButton *b : statusButtons_) ribbon_->FollowTipSetting(b);
  ribbon_->FollowTipSetting(refreshButton_);
}

// The id and percentage are kept so that ShowStateText can write the text again in another
// language; a negative percentage means the text takes no percentage argument.
void TMainWindow::SetStateText(int id, int percent) {
  stateText_ = {id, percent};
  ShowStateText();
}

void TMainWindow::ShowStateText() {
  // Id 0 means no state text was set yet; the label keeps what it shows.
  if (stateText_.Id == 0) return;
  if (stateText_.Percent < 0) {
    sbState_->setText(Label(stateText_.Id));
    return;
  }
  // A percentage of 42 becomes "42%", localised by LocalizedFigureText, and fills the catalog
  // text's argument.
  const QString percent = LocalizedFigureText(QString::number(stateText_.Percent) + QLatin1Char('%'));
  sbState_->setText(Label(stateText_.Id, {FromQ(percent)}));
}

// Rewrites every site row from its item so that row texts built from the catalog appear in the new
// language.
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

void TMainWindow::ApplyInterfaceTexts() {
  // Qt's own texts and formats follow the catalog's language, whoever set it.
  FollowCatalogLanguage();
  // textsLanguage_ is the language the texts were last built in, so site rows are rewritten only
  // on a real change, not on every call from ApplyViewOptions.
  const bool languageChanged = textsLanguage_ != CurrentLanguage();
  textsLanguage_ = CurrentLanguage();
  if (languageChanged) RelabelSiteRows();
  const std::string hintModeKey = "HintMode";
  const int hintMode = engine_.Options().GetInt(hintModeKey);
  for (const TActionEntry &layout : ActionTable()) {
    QAction *action = Action(layout.Id);
    int captionId = layout.CaptionId;
    // The delete caption depends on how many sites are selected; UpdateActionStates keeps it
    // current as the selection changes.
    if (layout.Id == DeleteSite) captionId = DeleteSiteCaptionId(SelectedRows().size());
    QString caption = captionId ? Caption(captionId) : QString();
    if (layout.Id == ShowLogForm) caption = Caption(kLogToggleHintId);
    if (layout.Id == ShowResultBox) caption = Caption(kResultToggleHintId);
    // The four view-style actions are consecutive in TAction, so the offset from ViewStyleIcon
    // indexes kViewStyleHintIds: ViewStyleList, at offset 2, takes the third id.
    if (layout.Id >= ViewStyleIcon && layout.Id <= ViewStyleReport)
      caption = Caption(kViewStyleHintIds[static_cast<int>(layout.Id) - static_cast<int>(ViewStyleIcon)]);
    // The selection commands get an empty caption.
    if (layout.Id == SelectAll || layout.Id == SelectNone || layout.Id == SelecInvert) caption = QString();
    action->setText(caption);
    action->setIconText(caption);
    // The tooltip combines the hint mode, the caption, the tip text when the table gives one, and
    // the shortcut.
    action->setToolTip(ScreenTip(hintMode, caption, layout.TipId ? Label(layout.TipId) : QString(), action->shortcut()));
    action->setStatusTip(layout.TipId ? Label(layout.TipId) : QString());
  }
  // Hint modes 0 and 1 show tips; any other value turns them off.
  ribbon_->SetTipsEnabled(hintMode == 0 || hintMode == 1);
  // Ribbon buttons carrying an action are named after its caption, rebuilt for accessibility in
  // the current language.
  for (QToolButton *b : ribbon_->findChildren<QToolButton *>())
    if (b->defaultAction()) b->setAccessibleName(AccessibleText(b->defaultAction()->text()));
  for (QToolButton *b : statusButtons_) b->setAccessibleName(AccessibleText(b->defaultAction()->text()));

  ribbon_->SetTabCaption(homeTab_, Caption(3149));
  ribbon_->SetTabCaption(settingsTab_, Caption(3166));
  ribbon_->SetTabCaption(toolsTab_, Caption(3151));
  for (auto &[g, id] : groups_) {
    // A group with id 0 is captioned with the product name.
    g->SetCaption(id ? Label(id) : ToQ(ProductName));
    if (QToolButton *b = g->findChild<QToolButton *>(QStringLiteral("AnalyzeOptionsButton"))) b->setAccessibleName(AccessibleText(Caption(3020)));
    if (QToolButton *b = g->findChild<QToolButton *>(QStringLiteral("IMOptionsButton"))) b->setAccessibleName(AccessibleText(Caption(3020)));
  }
  for (auto &[l, id] : ribbonLabels_) {
    l->setText(Label(id));
    l->setAccessibleName(Label(id));
  }
  for (auto &[b, id] : dropDowns_) {
    b->setText(Caption(id));
    b->setAccessibleName(AccessibleText(Caption(id)));
  }
  for (TPicker &p : pickers_) {
    const QSignalBlocker block(p.combo);
    p.combo->clear();
    for (int id : p.entries) p.combo->addItem(Label(id));
    p.combo->setCurrentIndex(std::clamp(engine_.Options().GetInt(p.option), 0, 2));
    // The accessible name is the picker's label with every colon removed and the ends trimmed.
    p.combo->setAccessibleName(Label(p.labelId).remove(QLatin1Char(':')).trimmed());
  }
  for (auto &[m, id] : menus_) m->setTitle(Caption(id));
  for (auto &[t, id] : menuTitles_) t->setText(Label(id));
  exportSitesButton_->setText(Caption(3209));
  importButton_->setText(Caption(3216));
  exportImsButton_->setText(Caption(3210));
  for (QToolButton *b : {exportSitesButton_, importButton_, exportImsButton_}) b->setAccessibleName(AccessibleText(b->text()));
  ribbon_->ApplicationMenu()->SetRecentHeader(Label(kRecentHeaderId));
  ribbon_->ApplicationButton()->setToolTip(QStringLiteral("<b>%1</b><br>%2").arg(Label(kAppMenuHintId).toHtmlEscaped(), Label(kAppMenuTipId).toHtmlEscaped()));
  ribbon_->ApplicationButton()->setAccessibleName(Label(kAppMenuHintId));
  ribbon_->Tabs()->setAccessibleName(Label(8713));
  ribbon_->ApplicationMenu()->setAccessibleName(Label(kAppMenuHintId));
  // Marking the recent list changed makes RebuildRecentSessions rebuild its entries in the new
  // language and date format.
  engine_.Options().RecentSessions().Changed = true;
  RebuildRecentSessions();

  siteModel_->ApplyTexts();
  imModel_->ApplyTexts();
  imGroups_->RefreshCaptions();
  rightPager_->setTabText(0, Caption(3061));
  rightPager_->setTabText(1, Caption(kStatPageId));
  rightPager_->setTabText(2, Caption(kImPageId));
  rightPager_->setTabText(3, Caption(3229));
  mailView_->setHeaderLabels({Label(3061)});
  urlView_->setHeaderLabels({Label(3229)});
  siteReport_->setAccessibleName(Label(kViewNameIds[0]));
  siteIcons_->setAccessibleName(Label(kViewNameIds[0]));
  imView_->setAccessibleName(Label(kViewNameIds[1]));
  siteReport_->header()->setAccessibleName(Label(kViewNameIds[0]) + QStringLiteral(" : ") + Label(3052));
  imView_->header()->setAccessibleName(Label(kViewNameIds[1]) + QStringLiteral(" : ") + Label(3223));
  statView_->setAccessibleName(Label(kViewNameIds[2]));
  logBox_->setAccessibleName(Label(kViewNameIds[3]));
  mailView_->setAccessibleName(Label(3061));
  urlView_->setAccessibleName(Label(3229));
  rightPager_->setAccessibleName(Label(kStatPageId) + QStringLiteral(" / ") + Label(kImPageId));
  sbTime_->setAccessibleName(Label(kFieldNameIds[0]));
  sbFound_->setAccessibleName(Label(kFieldNameIds[1]));
  sbState_->setAccessibleName(Label(kFieldNameIds[2]));
  progress_->setAccessibleName(Label(kFieldNameIds[3]));
  refreshTitle_->setText(Label(kRefreshTitleId));
  refreshButton_->setToolTip(Label(kRefreshHintId));
  refreshButton_->setAccessibleName(Label(kRefreshHintId));
  // The state text, statistics rows, status line and title are redone in the new language.
  ShowStateText();
  RebuildStatistics();
  UpdateStatusBar();
  UpdateCaption();
}

void TMainWindow::ApplyLookAndFeel() {
  // Values other than 0..2 read as the blue scheme.
  const TColorScheme scheme = SchemeFromOption(engine_.Options().GetInt("ColorScheme"));
  const TSchemeColours colours = SchemeColours(scheme);
  ApplyProgramScheme(scheme);
  // With LoggingAdaptBox on, the log box takes the scheme's pager tab colours; otherwise it gets
  // fixed black and light grey.
  if (engine_.Options().GetBool("LoggingAdaptBox"))
    logBox_->SetColours(colours.PagerTab, colours.PagerTabText);
  else
    logBox_->SetColours(Qt::black, QColor(0xc0, 0xc0, 0xc0));
  const int hintMode = engine_.Options().GetInt("HintMode");
  ribbon_->SetTipsEnabled(hintMode == 0 || hintMode == 1);
}

// Applies all view options in order: texts, colours, identifier grouping, the visibility of the
// log and result panes, the title, then a full refresh.
void TMainWindow::ApplyViewOptions() {
  ApplyInterfaceTexts();
  ApplyLookAndFeel();
  const bool grouped = engine_.Options().GetBool("GroupedViews");
  ShowImsGrouped(grouped);
  const bool showLog = engine_.Options().GetBool("LoggingShowBox");
  const bool showResults = engine_.Options().GetBool("ResultShowBox");
  // setChecked does not emit triggered, so RunAction does not run here and the options are not
  // written back.
  Action(ShowLogForm)->setChecked(showLog);
  Action(ShowResultBox)->setChecked(showResults);
  logBox_->setVisible(showLog);
  rightPager_->setVisible(showResults);
  UpdateCaption();
  RefreshAll();
}

void TMainWindow::ShowImsGrouped(bool grouped) {
  // Plain, the view shows the identifiers' model itself: with a hundred
  // thousand rows, every call the view makes per row for its layout would
  // otherwise go through the proxy. The proxy changes while no view shows
  // it, so that the view lays its rows out once, when it takes its model.
  QAbstractItemModel *shown = grouped ? static_cast<QAbstractItemModel *>(imGroups_) : imModel_;
  const bool swap = imView_->model() != shown;
  // Going plain, the view leaves the proxy before the proxy ungroups, so the ungrouping happens
  // with no view attached.
  if (!grouped && swap) SetImViewModel(shown);
  imGroups_->SetGrouped(grouped);
  // Going grouped, the proxy groups first; the view then takes it, lays its rows out once and
  // opens every group.
  if (grouped && swap) {
    SetImViewModel(shown);
    imView_->expandAll();
  }
  // The expand decorations only make sense while groups are shown.
  imView_->setRootIsDecorated(grouped);
}

// setModel gives the view a new selection model and leaves the old one alive, so the previous one
// is deleted here after the switch.
void TMainWindow::SetImViewModel(QAbstractItemModel *model) {
  QItemSelectionModel *previous = imView_->selectionModel();
  imView_->setModel(model);
  delete previous;
}

// Nothing changes when SetInterfaceLanguage refuses the language; the option is written only when
// the store already has a "Language" parameter.
void TMainWindow::SetLanguage(int language) {
  if (!SetInterfaceLanguage(language)) return;
  if (engine_.Options().FindParameter("Language")) engine_.Options().SetParameter("Language", std::int32_t{language});
  ApplyInterfaceTexts();
  RefreshAll();
  // Open task dialogs relabel their buttons too.
  for (auto *dialog : findChildren<TTaskDialog *>()) dialog->ApplyTexts();
}

// A snapshot of everything the action table's enable rules read.
TActionContext TMainWindow::ActionContext() const {
  const TEngine &core = engine_.Core();
  TActionContext c;
  c.Walking = core.WalkRunning();
  c.Interrupted = core.WalkInterrupted();
  // The ribbon's commands are off while a walk is stopping, an update is busy or a long operation
  // runs.
  c.RibbonEnabled = !core.WalkStopping() && !updateBusy_ && !longWork_;
  const std::vector<int> rows = SelectedRows();
  c.SelectedSites = rows.size();
  c.Sites = engine_.Sites().Count();
  c.Ims = engine_.Ims().Count();
  if (rows.size() == 1) {
    const TSiteRow &row = engine_.Sites().Row(static_cast<std::size_t>(rows.front()));
    // Only a single selection is checked; a scanned-page cell of "-" counts as no scanned page.
    c.SelectedHasScannedPage = row.SubItems[TSiteTableModel::kScannedPageColumn - 1] != "-";
  }
  return c;
}

// Runs on every refresh, so the delete caption and its tooltip are rebuilt only when the selection
// count changes the caption.
void TMainWindow::UpdateActionStates() {
  const TActionContext c = ActionContext();
  for (const TActionEntry &layout : ActionTable()) Action(layout.Id)->setEnabled(ActionEnabled(layout, c));
  const int deleteId = DeleteSiteCaptionId(c.SelectedSites);
  QAction *deleteSite = Action(DeleteSite);
  if (deleteSite->text() != Caption(deleteId)) {
    deleteSite->setText(Caption(deleteId));
    deleteSite->setIconText(Caption(deleteId));
    deleteSite->setToolTip(ScreenTip(engine_.Options().GetInt("HintMode"), Caption(deleteId),
                                     Label(ActionSpec(DeleteSite).TipId), deleteSite->shortcut()));
  }
  // These ribbon widgets have no action of their own, so their enabled state follows the same
  // context by hand.
  exportSitesButton_->setEnabled(c.RibbonEnabled && c.Sites > 0);
  exportImsButton_->setEnabled(c.RibbonEnabled && c.Ims > 0);
  importButton_->setEnabled(c.RibbonEnabled && !c.Walking && !c.Interrupted);
  refreshButton_->setEnabled(c.RibbonEnabled);
  for (auto &[b, id] : dropDowns_) b->setEnabled(c.RibbonEnabled && !c.Walking);
  for (TPicker &p : pickers_) p.combo->setEnabled(c.RibbonEnabled && !c.Walking);
  // Only the intervals 100, 300 and 1000 ms check an entry, matching the three speed commands.
  Action(RefreshHigh)->setChecked(refreshInterval_ == 100);
  Action(RefreshMedium)->setChecked(refreshInterval_ == 300);
  Action(RefreshLow)->setChecked(refreshInterval_ == 1000);
}

// With the medium interval of 300 ms, a call 250 ms after the last RefreshAll does nothing and one
// 300 ms after it refreshes; RefreshAll itself sets lastRefresh_.
void TMainWindow::RefreshIfDue() {
  const auto now = std::chrono::steady_clock::now();
  if (now - lastRefresh_ < std::chrono::milliseconds(refreshInterval_)) return;
  RefreshAll();
}

void TMainWindow::RefreshAll() {
  lastRefresh_ = std::chrono::steady_clock::now();
  UpdateActionStates();
  // The statistics are recomputed before the status line and the statistics view read them.
  engine_.Core().RecomputeStatistics();
  UpdateStatusBar();
  RefreshStatisticsView();
  // Returns at once unless the recent list was marked changed.
  RebuildRecentSessions();
  UpdateCaption();
}

// Rebuilds the rows from StatisticRows, storing each row's statistic number in column 0's UserRole
// data; headings and blank rows get 0 and a bold caption column.
void TMainWindow::RebuildStatistics() {
  statView_->clear();
  QFont bold = statView_->font();
  bold.setBold(true);
  for (const TStatRow &row : StatisticRows()) {
    auto *item = new QTreeWidgetItem(statView_);
    item->setData(0, Qt::UserRole, row.statistic);
    if (row.statistic == 0) {
      if (row.heading) item->setText(1, Label(row.heading));
      item->setFont(1, bold);
    }
  }
  RefreshStatisticsView();
}

// Rows with number 0 are headings or blanks and are skipped; every other row rereads its label and
// the statistic's current text.
void TMainWindow::RefreshStatisticsView() {
  for (int i = 0; i < statView_->topLevelItemCount(); ++i) {
    QTreeWidgetItem *item = statView_->topLevelItem(i);
    const int number = item->data(0, Qt::UserRole).toInt();
    if (number == 0) continue;
    item->setText(1, Label(StatisticLabelId(number)));
    item->setText(2, LocalizedFigureText(ToQ(engine_.Statistics()[number].Text())) + QLatin1Char(' '));
    item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
  }
}

// Three cases in order: a walk running or stopping, then an idle window (long operation, fresh
// reset, aborted walk), then a walk that ended by itself.
void TMainWindow::UpdateStatusBar() {
  // The status line reads the walk's figures (time, launches, the stop's
  // progress) from the crawl driver, read only.
  const TCrawlDriver &driver = engine_.Core().WalkFigures();
  auto icon = [this](QLabel *label, QStyle::StandardPixmap pixmap) {
    label->setPixmap(style()->standardIcon(pixmap).pixmap(16, 16));
  };
  const QString found = FormatCount(static_cast<long long>(engine_.Ims().Count())) + Label(kFoundId);
  // The tooltips are cleared on every call; only the interrupted case sets them again.
  sbState_->setToolTip(QString());
  sbStateIcon_->setToolTip(QString());
  if (driver.SessionRunning() || driver.SessionStopping()) {
    sessionJustReset_ = false;
    sbTime_->setText(ElapsedText(driver.Elapsed()));
    sbFound_->setText(found);
    sbTime_->setEnabled(true);
    sbFound_->setEnabled(true);
    icon(sbTimeIcon_, QStyle::SP_BrowserReload);
    icon(sbFoundIcon_, QStyle::SP_FileDialogContentsView);
    sbState_->setEnabled(true);
    if (driver.SessionStopping()) {
      // A negative stop progress shows as 0% in the text, and the bar clamps the value to 0..100.
      SetStateText(kTerminatingId, std::max(0, driver.StopProgress()));
      sbStateIcon_->setPixmap(ActionIcon(Stop).pixmap(16, 16));
      progress_->show();
      progress_->setValue(std::clamp(driver.StopProgress(), 0, 100));
    } else {
      SetStateText(kWalkingId);
      sbStateIcon_->setPixmap(ActionIcon(Execute).pixmap(16, 16));
      progress_->hide();
    }
    return;
  }
  // A long operation shows its own state and progress (MainWindowBusy.cpp).
  if (busyWork_ != TBusyWork::None) return;
  // After a reset the status line shows Ready until a walk runs; a running walk clears
  // sessionJustReset_.
  if (sessionJustReset_) {
    ResetStatusBar();
    return;
  }
  if (driver.SessionAborted()) {
    // Stopped by the user: the session stays interrupted until Reinject or
    // a new session, and the state says so with the ways on in its tip.
    ShowStopEnded();
    sbTime_->setEnabled(false);
    sbFound_->setEnabled(false);
    sbFound_->setText(found);
    SetStateText(kInterruptedId);
    sbState_->setToolTip(Label(kInterruptedTipId));
    sbStateIcon_->setToolTip(sbState_->toolTip());
    sbStateIcon_->setPixmap(ActionIcon(Stop).pixmap(16, 16));
    sbState_->setEnabled(true);
    return;
  }
  // A walk that ended by itself: the last display stays, the count follows.
  progress_->hide();
  sbFound_->setText(found);
}

// The Ready state: time and count cleared and disabled, the state label disabled with the standard
// apply icon, the progress hidden at 0.
void TMainWindow::ResetStatusBar() {
  sbTime_->clear();
  sbFound_->clear();
  sbTime_->setEnabled(false);
  sbFound_->setEnabled(false);
  sbTimeIcon_->clear();
  sbFoundIcon_->clear();
  SetStateText(kReadyId);
  sbState_->setEnabled(false);
  sbStateIcon_->setPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(16, 16));
  progress_->setValue(0);
  progress_->hide();
}

// Rebuilds only when the list is marked changed, clearing the mark first so the next refresh skips
// it.
void TMainWindow::RebuildRecentSessions() {
  TMRUList &recent = engine_.Options().RecentSessions();
  if (!recent.Changed) return;
  recent.Changed = false;
  const bool showDates = engine_.Options().GetBool("ShowDateSession");
  const int dateFormat = engine_.Options().GetInt("FormatCompleteDate");
  QStringList entries;
  // Each entry is the file's name without its folder; clicking entry i opens recent session i.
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
  // The session file's name follows the version text only once the startup checks are done and a
  // file is set.
  if (!startupPending_ && !sessionFile_.isEmpty()) caption += QStringLiteral(" : ") + QFileInfo(sessionFile_).fileName();
  setWindowTitle(caption);
  setAccessibleName(caption);
}

void TMainWindow::SetSessionFileName(const QString &path) {
  sessionFile_ = path;
  UpdateCaption();
}

// An empty session, with no sites and no identifiers, closes without asking; otherwise only Yes
// allows it.
bool TMainWindow::ConfirmCloseSession() {
  if (engine_.Sites().Count() == 0 && engine_.Ims().Count() == 0) return true;
  TTaskDialog dialog(this);
  dialog.setObjectName(QStringLiteral("CloseSessionDlg"));
  dialog.SetTitle(Label(kCloseSessionTitleId));
  dialog.SetInstruction(DialogText(kCloseSessionInstructionId));
  dialog.SetContent(DialogText(kCloseSessionContentId));
  dialog.SetIcon(TTaskIcon::Question);
  dialog.SetButtons({kTaskYes, kTaskNo});
  return dialog.Execute() == kTaskYes;
}

// The selected row numbers in ascending order, empty before the views exist; DeleteSiteCommand
// relies on the order to remove from the back, AddSiteCommand to insert before the first row.
std::vector<int> TMainWindow::SelectedRows() const {
  std::vector<int> rows;
  if (!siteSelection_) return rows;
  for (const QModelIndex &index : siteSelection_->selectedRows(0)) rows.push_back(index.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

// The action states are updated so the matching speed entry becomes checked.
void TMainWindow::SetRefreshInterval(int milliseconds) {
  refreshInterval_ = milliseconds;
  UpdateActionStates();
}

void TMainWindow::StartNewSession() {
  // Refused while a walk runs or is stopping.
  if (WalkActive()) return;
  // The session operations clear the session (its file, results, sites and
  // statistics) and then tell SessionWasReset.
  session_->Operations().ResetSession();
}

bool TMainWindow::WalkActive() const { return engine_.Core().WalkRunning() || engine_.Core().WalkStopping(); }

// Called back by the session operations after they clear the session: the walk is reset, its
// journal closed, the log emptied and the file name forgotten.
void TMainWindow::SessionWasReset() {
  engine_.Core().ResetWalk();
  CloseWalkJournal();
  logBox_->ClearLog();
  sessionFile_.clear();
  // With this flag UpdateStatusBar shows Ready instead of the last walk's figures.
  sessionJustReset_ = true;
  // During a long operation the status bar keeps its progress; it shows
  // "Ready" when the operation ends.
  if (busyWork_ == TBusyWork::None) ResetStatusBar();
  RefreshAll();
}

// Adds a site with no dialogs, forced in, with capabilities built from the current options;
// returns whether the driver took it.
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
  // The new site goes before the first selected row, or at the end when nothing is selected (-1).
  const std::ptrdiff_t index = rows.empty() ? -1 : rows.front();
  siteSelection_->clearSelection();
  const auto capabilities = CreateCapabilities(engine_.Options());
  QString url = QStringLiteral("http://");
  // A refused address reopens the dialog with the text the user typed, until the user cancels or a
  // site is added.
  for (;;) {
    TSiteDialog dialog(this, *capabilities, url, TSiteDialogMode::Add, engine_.Options(), tlsAvailable_, Caption(3011));
    const bool accepted = dialog.Execute();
    url = dialog.Url();
    if (!accepted) break;
    const std::string address = FromQ(url);
    if (engine_.Core().AddSite({.Url = address,
                                .ShowDialogs = true,
                                .Force = true,
                                .Selected = true,
                                .InsertAt = index,
                                .Capabilities = capabilities.get()})) {
      // With no insertion point the new site is the last row, row 3 of four; otherwise it took the
      // first selected row's place.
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
  // Works on exactly one selected row.
  if (rows.size() != 1) return;
  const int row = rows.front();
  TSiteItem &item = engine_.Sites().Item(static_cast<std::size_t>(row));
  const TActionContext c = ActionContext();
  // During a walk or while the session is interrupted the dialog only shows the site, and its
  // result is ignored.
  const bool readOnly = c.Walking || c.Interrupted;
  const auto capabilities = CloneCapabilities(*item.Capabilities);
  // An address kept as a page wrote it goes back unchanged when the user
  // leaves it as it is shown.
  const std::string stored = item.URL;
  const QString shown = ToQ(stored);
  QString url = shown;
  for (;;) {
    TSiteDialog dialog(this, *capabilities, url, readOnly ? TSiteDialogMode::ReadOnly : TSiteDialogMode::Edit,
                       engine_.Options(), tlsAvailable_, Caption(3032));
    const bool accepted = dialog.Execute();
    url = dialog.Url();
    if (!accepted || readOnly) break;
    // The edited site enters before the old row, which goes only once the
    // new address was accepted: a refused address never loses the site.
    const std::string address = url == shown ? stored : FromQ(url);
    if (engine_.Core().AddSite({.Url = address,
                                .ShowDialogs = true,
                                .Force = true,
                                .Selected = true,
                                .InsertAt = row,
                                .Capabilities = capabilities.get()})) {
      // The new site took index row, pushing the old one to row + 1: editing row 2 inserts at 2
      // and removes the old site, now at 3.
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
  dialog.SetTitle(Label(3201));
  const bool one = rows.size() == 1;
  dialog.SetInstruction(DialogText(one ? 5045 : 5053));
  dialog.SetContent(DialogText(one ? 5052 : 5054));
  dialog.SetIcon(TTaskIcon::Question);
  dialog.SetButtons({kTaskYes, kTaskNo});
  // ShowAlert consults the "AlertOnDeletion" option about the dialog; any answer but Yes keeps the
  // sites.
  if (ShowAlert(engine_.Options(), "AlertOnDeletion", dialog, 63, kTaskYes, TAlertStore::OnYesOnly) != kTaskYes) return;
  siteSelection_->clearSelection();
  // Removal runs from the highest row down, so each removal leaves the lower indices valid: rows 1
  // and 4 remove 4, then 1.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) engine_.Sites().Remove(static_cast<std::size_t>(*it));
  RefreshAll();
}

void TMainWindow::ExecuteCommand() {
  if (!ActionEnabled(ActionSpec(Execute), ActionContext())) return;
  sessionJustReset_ = false;
  // The journal opens before the walk starts; when Execute did not start a walk it is closed
  // again, so no unended journal is left for the next start to offer.
  OpenWalkJournal();
  engine_.Core().Execute();
  if (!engine_.Core().WalkRunning()) CloseWalkJournal();
  RefreshAll();
}

void TMainWindow::OpenWalkJournal() {
  TJournalKeeper &journal = engine_.Core().Journal();
  if (journal.Active()) return;  // a restored walk writes on in its own journal
  const std::string path = TJournalFolder(DefaultJournalFolder()).NewJournalPath();
  // An empty path from the journal folder counts as unwritable; any fault is logged and the walk
  // goes on without a journal.
  const TJournalFault fault = path.empty() ? TJournalFault::Unwritable : journal.Start(path, true);
  if (fault != TJournalFault::None) logBox_->AppendLogLine(JournalFaultText(path, fault));
}

void TMainWindow::CloseWalkJournal() {
  TJournalKeeper &journal = engine_.Core().Journal();
  if (!journal.Active()) return;
  const std::string path = journal.Path();
  journal.Close(true);
  const TOptions &options = engine_.Options();
  // After closing, the folder is pruned by age and count; negative option values count as 0, so
  // JournalKeepDays 7 keeps 168 hours, and the path just closed is passed along.
  TJournalFolder(DefaultJournalFolder())
      .Prune(std::chrono::hours(24) * std::max(options.GetInt("JournalKeepDays"), 0),
             static_cast<std::size_t>(std::max(options.GetInt("JournalKeepCount"), 0)), path);
}

// Offers to restore a walk whose journal never ended; returns true only when the user accepts and
// the journal is restored.
bool TMainWindow::OfferWalkRestore() {
  const TJournalFolder folder(DefaultJournalFolder());
  const auto path = folder.UnendedJournal();
  if (!path) return false;
  TJournalContent content;
  try {
    content = TJournalFile::Read(*path);
  } catch (const EJournalDb &error) {
    // An unreadable journal is reported in the log and not offered.
    logBox_->AppendLogLine(JournalReadFaultText(*path, error.Fault()));
    return false;
  }
  std::size_t unfinished = 0;
  for (const TJournalSite &site : content.Sites)
    if (IsActiveState(site.State) || site.State == ssCanceled) ++unfinished;
  TTaskDialog dialog(this);
  dialog.setObjectName(QStringLiteral("RestoreWalkDlg"));
  dialog.SetTitle(Label(kJournalMsgRestoreTitle));
  dialog.SetInstruction(DialogText(kJournalMsgRestoreInstruction));
  dialog.SetContent(DialogText(kJournalMsgRestoreContent, {FromQ(FormatCount(static_cast<long long>(content.Sites.size()))),
                                                                 FromQ(FormatCount(static_cast<long long>(unfinished))),
                                                                 FromQ(FormatCount(static_cast<long long>(content.Findings.size())))}));
  dialog.SetIcon(TTaskIcon::Question);
  dialog.SetButtons({kTaskYes, kTaskNo});
  // Refusing marks the journal ended, so it is not offered at the next start.
  if (dialog.Execute() != kTaskYes) {
    TJournalFolder::MarkEnded(*path);
    return false;
  }
  StartNewSession();
  TJournalKeeper &journal = engine_.Core().Journal();
  {
    // The bulk-add guard covers the restore only and ends before the journal is restarted.
    TSiteList::TBulkAdd bulk(engine_.Sites());
    journal.Restore(content, true);
  }
  // The restored walk writes on in the same journal file.
  const TJournalFault fault = journal.Start(*path, false);
  if (fault != TJournalFault::None) logBox_->AppendLogLine(JournalFaultText(*path, fault));
  sessionJustReset_ = false;
  RefreshAll();
  return true;
}

void TMainWindow::StopCommand() {
  // Ignored unless a walk runs and is not already stopping.
  if (!engine_.Core().WalkRunning() || engine_.Core().WalkStopping()) return;
  engine_.Core().Stop();
  RefreshAll();
}

// Report shows the tree; the other three styles reconfigure the shared list view. Painting is off
// during the switch, so no half-configured layout shows.
void TMainWindow::SetSiteViewStyle(TSiteViewStyle style) {
  viewStyle_ = style;
  setUpdatesEnabled(false);
  siteModel_->SetTiles(style == TSiteViewStyle::Icon);
  switch (style) {
    case TSiteViewStyle::Report:
      siteStack_->setCurrentWidget(siteReport_);
      break;
    case TSiteViewStyle::Icon:
      siteIcons_->setViewMode(QListView::IconMode);
      siteIcons_->setIconSize(QSize(32, 32));
      siteIcons_->setGridSize(QSize(200, 84));
      siteIcons_->setFlow(QListView::LeftToRight);
      siteIcons_->setWrapping(true);
      siteIcons_->setWordWrap(true);
      siteStack_->setCurrentWidget(siteIcons_);
      break;
    case TSiteViewStyle::SmallIcon:
      siteIcons_->setViewMode(QListView::IconMode);
      siteIcons_->setIconSize(QSize(16, 16));
      siteIcons_->setGridSize(QSize(220, 24));
      siteIcons_->setFlow(QListView::LeftToRight);
      siteStack_->setCurrentWidget(siteIcons_);
      break;
    case TSiteViewStyle::List:
      siteIcons_->setViewMode(QListView::ListMode);
      siteIcons_->setIconSize(QSize(16, 16));
      siteIcons_->setGridSize(QSize());
      siteIcons_->setFlow(QListView::TopToBottom);
      siteIcons_->setWrapping(true);
      siteStack_->setCurrentWidget(siteIcons_);
      break;
  }
  setUpdatesEnabled(true);
  // The checked button is picked by the style's value, so TSiteViewStyle must keep the order Icon,
  // SmallIcon, List, Report.
  const TAction pressed[] = {ViewStyleIcon, ViewStyleSmallIcon, ViewStyleList, ViewStyleReport};
  Action(pressed[static_cast<int>(style)])->setChecked(true);
}

// After sites are added or edited, the report view is only repainted while the list view lays its
// items out again.
void TMainWindow::ReapplySiteViewStyle() {
  if (viewStyle_ == TSiteViewStyle::Report) {
    siteReport_->viewport()->update();
    return;
  }
  siteIcons_->doItemsLayout();
}

// Opens the catalog text's link decorated with the component name, passing the command's caption
// to OpenAddressOrReport.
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
  // A disabled action does nothing, even from its shortcut; every other path ends in RefreshAll
  // after the switch.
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
      if (rows.size() != 1) break;
      const std::size_t row = static_cast<std::size_t>(rows.front());
      // Explore opens the site's address, ExplorePage the scanned page; a "-" opens nothing.
      const std::string target = action == Explore ? engine_.Sites().Item(row).URL
                                                   : engine_.Sites().Row(row).SubItems[TSiteTableModel::kScannedPageColumn - 1];
      if (target != "-") OpenAddressOrReport(this, *urlOpener_, target, Action(action)->text());
      break;
    }
    case SelectAll: siteReport_->selectAll(); break;
    case SelectNone: siteSelection_->clearSelection(); break;
    case SelecInvert: {
      // Toggling every cell of the model inverts the row selection.
      QItemSelection all(siteModel_->index(0, 0), siteModel_->index(siteModel_->rowCount() - 1, TSiteTableModel::kColumns - 1));
      siteSelection_->select(all, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
      break;
    }
    case Execute: ExecuteCommand(); break;
    case Stop: StopCommand(); break;
    case ShowLogForm:
      // When triggered fires, a checkable action has already toggled, so isChecked is the new
      // state, stored as the option and applied to the pane.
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
    case Help: OpenMakerPage(3218, "Help", Help); break;
    case HomePage: OpenMakerPage(3219, "HomePage", HomePage); break;
    case Support: OpenMakerPage(3220, "Support", Support); break;
    case Solutions: OpenMakerPage(3221, "Solutions", Solutions); break;
    case CLUF: OpenMakerPage(3222, "CLUF", CLUF); break;
    case About: ShowAbout(); break;
    case WhatsNew: ShowWhatsNew(); break;
    default:
      // Other actions go to the dialog commands, then to the session commands, and otherwise are
      // reported as not available.
      if (RunDialogCommand(action) || session_->Run(action)) break;
      ShowNotAvailable(this, Action(action)->text());
      break;
  }
  RefreshAll();
}

void TMainWindow::showEvent(QShowEvent *event) {
  QMainWindow::showEvent(event);
  // The startup checks run once, 500 ms after the first show, and only while startupPending_ is
  // set.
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
  // Screens narrower than 1280 pixels get a warning.
  if (QScreen *screen = this->screen(); screen && screen->geometry().width() < 1280)
    warn("ResolutionDlg", 5063, 5071, DialogText(5072));
  if (engine_.Options().GetBool("AlertOnMonoProcessor")) {
    TTaskDialog dialog(this);
    dialog.setObjectName(QStringLiteral("MonoProcWarningDlg"));
    dialog.SetTitle(Label(3145));
    dialog.SetInstruction(DialogText(5069));
    dialog.SetContent(DialogText(5070));
    dialog.SetIcon(TTaskIcon::Warning);
    dialog.SetButtons({kTaskOk});
    ShowAlert(engine_.Options(), "AlertOnMonoProcessor", dialog, 62, kTaskOk);
  }
  if (!tlsAvailable_) {
    // Without TLS, the SSL handling option is switched off before the user is told.
    engine_.Options().SetParameter("AgentHandleSSL", false);
    TTaskDialog dialog(this);
    dialog.setObjectName(QStringLiteral("SSLErrorDlg"));
    dialog.SetTitle(Label(3100));
    dialog.SetInstruction(DialogText(3099));
    dialog.SetContent(DialogText(3098));
    dialog.SetIcon(TTaskIcon::Error);
    dialog.SetButtons({kTaskOk});
    dialog.Execute();
  }
  // Version bookkeeping: the first start of a new version, else the silent check.
  updates_->RunStartupChecks();
  // A walk cut off by a crash, a kill or a power loss.
  OfferWalkRestore();
  // Cleared before the title is updated and before the last session opens, so the title can show
  // the session file.
  startupPending_ = false;
  UpdateCaption();
  // Last of all, the last session when "AutoOpenSession" asks for it.
  if (openLastSession_) session_->OpenLastSessionAtStartup();
}

void TMainWindow::closeEvent(QCloseEvent *event) {
  // Closing is refused while a walk is stopping and while a close is already under way.
  if (engine_.Core().WalkStopping() || closing_) {
    event->ignore();
    return;
  }
  // An update waiting to be installed with a restart has the say: its
  // countdown ends in the installer (closing goes on without a question about
  // the session) or in a refusal. Otherwise the session's question.
  const bool installing = updates_->Downloaded() && updates_->RestartRequested();
  if (installing ? !updates_->QueryClose() : !ConfirmCloseSession()) {
    event->ignore();
    return;
  }
  // Once confirmed, closing_ refuses any later close request, and the alerts are told the window
  // is closing.
  closing_ = true;
  alerts_.SetClosing(true);
  // A running walk is asked to stop before the options are saved and the update is handed to the
  // installer.
  if (engine_.Core().WalkRunning()) engine_.Core().Stop();
  engine_.Save();
  updates_->InstallAtExit();
  event->accept();
}

}  // namespace skimbolt::gui
