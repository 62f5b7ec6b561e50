// The main window's views: the site view in its four styles, the identifier
// view plain or grouped, the statistics view, and their refresh at the
// chosen interval.

#include "window/MainWindow.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QListView>
#include <QMenu>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeView>
#include <QTreeWidget>

#include "adapters/DesktopUrlOpener.h"
#include "adapters/GuiEngine.h"
#include "catalog/MessageIds.h"
#include "crawl/SessionStatistics.h"
#include "engine/Engine.h"
#include "language/GuiText.h"
#include "language/InterfaceLanguage.h"
#include "models/GroupedRowsProxy.h"
#include "models/ImListModel.h"
#include "models/SiteTableModel.h"
#include "widgets/LastColumnFill.h"
#include "widgets/LogBox.h"

namespace skimbolt::gui {

namespace {

using enum TAction;

// Below this the site view scrolls instead of narrowing its progress column.
constexpr int kMinimumProgressWidth = 150;

// The statistics view's rows: a heading id (negative: a statistic number), 0 for an empty row.
struct TStatRow {
  int heading;
  int statistic;
};
std::vector<TStatRow> StatisticRows() {
  std::vector<TStatRow> rows{{0, 0}};
  const std::pair<int, std::pair<int, int>> sections[] = {
      {msg::StatSitesGroup, {1, 9}},      {msg::StatPagesGroup, {10, 14}},       {msg::StatImsGroup, {15, 17}},
      {msg::StatActivityGroup, {18, 20}}, {msg::StatSelectivityGroup, {21, 23}}, {msg::StatSystemGroup, {24, 26}}};
  bool first = true;
  for (const auto &[heading, range] : sections) {
    if (!first) rows.push_back({0, 0});
    first = false;
    rows.push_back({heading, 0});
    for (int s = range.first; s <= range.second; ++s) rows.push_back({0, s});
  }
  return rows;
}

}  // namespace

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
    for (int c = 0; c < TSiteTableModel::kColumns; ++c)
      if (TSiteTableModel::ColumnWidth(c) > 0)
        siteReport_->setColumnWidth(c, std::max(TSiteTableModel::ColumnWidth(c), header->sectionSizeHint(c)));
  };
  fitColumns();
  connect(siteModel_, &QAbstractItemModel::headerDataChanged, this, fitColumns);
  // The progress column fills the rest, but a narrow window scrolls rather
  // than squeezing it out of reach.
  KeepLastColumnReadable(siteReport_, kMinimumProgressWidth);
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
    connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint &at) {
      UpdateActionStates();
      sitePopup_->popup(view->viewport()->mapToGlobal(at));
    });
    connect(view, &QAbstractItemView::doubleClicked, this, [this] { EditSiteCommand(); });
  }
  connect(siteSelection_, &QItemSelectionModel::selectionChanged, this, [this] { UpdateActionStates(); });

  rightPager_ = new QTabWidget(this);
  rightPager_->setObjectName(QStringLiteral("RightPager"));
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
  imGroups_ = new TGroupedRowsProxy(TImListModel::kNetworkRole, &NetworkGroupCaption, this);
  imGroups_->setSourceModel(imModel_);
  imView_->setModel(imGroups_);
  // Groups open as they appear.
  connect(imGroups_, &QAbstractItemModel::rowsInserted, imView_, [this](const QModelIndex &parent, int first, int last) {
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
  // Double-clicking an identifier opens the first entry of its sources list through the URL
  // opener; rows with no source do nothing.
  connect(imView_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
    const QString first = FirstSource(index.data(TImListModel::kSourcesRole).toString());
    if (!first.isEmpty()) urlOpener_->OpenUrl(FromQ(first));
  });
  urlView_ = emptyView("URLView");
  rightPager_->addTab(mailView_, QString());
  rightPager_->addTab(statView_, QString());
  rightPager_->addTab(imView_, QString());
  rightPager_->addTab(urlView_, QString());
  // The mail and URL tabs, indexes 0 and 3, stay built but hidden, so the pane shows only
  // statistics and identifiers.
  rightPager_->setTabVisible(0, false);
  rightPager_->setTabVisible(3, false);

  logBox_ = new TLogBox(this);
  splitter2_ = new QSplitter(Qt::Horizontal, this);
  splitter2_->setObjectName(QStringLiteral("Splitter2"));
  splitter2_->addWidget(siteStack_);
  splitter2_->addWidget(rightPager_);
  // The stretch factors share out extra space 3 to 1 when the window resizes, while setSizes gives
  // the starting split.
  splitter2_->setStretchFactor(0, 3);
  splitter2_->setStretchFactor(1, 1);
  splitter2_->setSizes({820, 300});
  splitter1_ = new QSplitter(Qt::Vertical, this);
  splitter1_->setObjectName(QStringLiteral("Splitter1"));
  splitter1_->addWidget(splitter2_);
  splitter1_->addWidget(logBox_);
  splitter1_->setStretchFactor(0, 3);
  splitter1_->setStretchFactor(1, 1);
  splitter1_->setSizes({460, 150});
  setCentralWidget(splitter1_);
}

// Texts and look are applied before the rest so the refresh at the end draws with the current
// language. The grouping, log box and results pane follow the stored options, and their check
// actions are set to match.
void TMainWindow::ApplyViewOptions() {
  ApplyInterfaceTexts();
  ApplyLookAndFeel();
  const bool grouped = engine_.Options().GetBool("GroupedViews");
  ShowImsGrouped(grouped);
  const bool showLog = engine_.Options().GetBool("LoggingShowBox");
  const bool showResults = engine_.Options().GetBool("ResultShowBox");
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
  // When the shown model already matches, the view keeps its model and only the proxy's grouping
  // and the root decoration change.
  const bool swap = imView_->model() != shown;
  // Going plain, the view drops the proxy before it regroups. Going grouped, the proxy regroups
  // first and the view then takes it and opens every group.
  if (!grouped && swap) SetImViewModel(shown);
  imGroups_->SetGrouped(grouped);
  if (grouped && swap) {
    SetImViewModel(shown);
    imView_->expandAll();
  }
  imView_->setRootIsDecorated(grouped);
}

// QAbstractItemView::setModel installs a new selection model without deleting the old one, so the
// previous one is deleted here, once the view no longer refers to it.
void TMainWindow::SetImViewModel(QAbstractItemModel *model) {
  QItemSelectionModel *previous = imView_->selectionModel();
  imView_->setModel(model);
  delete previous;
}

// This throttles refreshes. With refreshInterval_ at 500 and the last refresh 300 ms ago it
// returns; once 500 ms or more have passed it refreshes, and RefreshAll stamps the new time.
void TMainWindow::RefreshIfDue() {
  const auto now = std::chrono::steady_clock::now();
  if (now - lastRefresh_ < std::chrono::milliseconds(refreshInterval_)) return;
  RefreshAll();
}

void TMainWindow::RefreshAll() {
  // The time is stamped first so the interval runs from the start of this refresh. Statistics are
  // recomputed before the status bar and the statistics view read them.
  lastRefresh_ = std::chrono::steady_clock::now();
  UpdateActionStates();
  engine_.Core().RecomputeStatistics();
  UpdateStatusBar();
  RefreshStatisticsView();
  RebuildRecentSessions();
  UpdateCaption();
}

// This recreates every row of the statistics view. Each row keeps its statistic number in column
// 0's user data; heading and spacer rows store 0 and get a bold caption, which is empty for
// spacers. It then fills in the figures.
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

void TMainWindow::RefreshStatisticsView() {
  // Only rows that carry a statistic number are updated. Their caption is read again each time, so
  // a change of language shows at the next refresh. The engine's statistics are indexed by that
  // same number.
  for (int i = 0; i < statView_->topLevelItemCount(); ++i) {
    QTreeWidgetItem *item = statView_->topLevelItem(i);
    const int number = item->data(0, Qt::UserRole).toInt();
    if (number == 0) continue;
    item->setText(1, Label(StatisticLabelId(number)));
    item->setText(2, LocalizedFigureText(ToQ(engine_.Statistics()[number].Text())) + QLatin1Char(' '));
    item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
  }
}

// Updates are paused while the stack and the list view's settings change, so no in-between layout
// is drawn. Tiles are turned on in the model only for the Icon style.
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
  // The array is indexed by the style's value, so it follows the enumeration's order. For example,
  // Report picks index 3, ViewStyleReport.
  const TAction pressed[] = {ViewStyleIcon, ViewStyleSmallIcon, ViewStyleList, ViewStyleReport};
  Action(pressed[static_cast<int>(style)])->setChecked(true);
}

// In the report style a repaint is enough. The icon styles lay their items out again so added or
// removed rows take their places.
void TMainWindow::ReapplySiteViewStyle() {
  if (viewStyle_ == TSiteViewStyle::Report) {
    siteReport_->viewport()->update();
    return;
  }
  siteIcons_->doItemsLayout();
}

void TMainWindow::SetRefreshInterval(int milliseconds) {
  // The new interval takes effect at the next RefreshIfDue check.
  refreshInterval_ = milliseconds;
  UpdateActionStates();
}

}  // namespace skimbolt::gui
