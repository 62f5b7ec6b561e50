// The main window's commands and ribbon: the actions built from the action
// table, the ribbon and the application menu built from the ribbon table, and
// the texts and look of the whole window applied again whenever the language,
// the hint mode or the colour scheme change (MainWindow.h).

#include "window/MainWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>
#include <cstddef>
#include <string>

#include "adapters/GuiEngine.h"
#include "catalog/MessageCatalog.h"
#include "catalog/MessageIds.h"
#include "config/Options.h"
#include "config/RecentSessions.h"
#include "language/GuiText.h"
#include "language/InterfaceLanguage.h"
#include "models/GroupedRowsProxy.h"
#include "models/ImListModel.h"
#include "models/SiteTableModel.h"
#include "widgets/ColorScheme.h"
#include "widgets/Icons.h"
#include "widgets/LogBox.h"
#include "widgets/Ribbon.h"
#include "window/RibbonTable.h"

namespace skimbolt::gui {

namespace {

using enum TAction;

// The captions of the four view-style commands, in the order of their actions.
constexpr int kViewStyleCaptions[4] = {msg::Icons, msg::SmallIcons, msg::List, msg::Details};

}  // namespace

// Creates one QAction per ActionTable entry, indexed in actions_ by its TAction value, and routes
// its trigger to RunAction. Captions and tips are left empty here; ApplyInterfaceTexts fills them.
// BuildRibbon and BuildStatusBar read these actions, so this must run first.
void TMainWindow::BuildActions() {
  for (const TActionEntry &layout : ActionTable()) {
    auto *action = new QAction(this);
    action->setObjectName(QString::fromLatin1(layout.Name.data(), static_cast<qsizetype>(layout.Name.size())));
    action->setIcon(ActionIcon(layout.Id));
    if (!layout.Shortcut.empty())
      action->setShortcut(QKeySequence(QString::fromLatin1(layout.Shortcut.data(), static_cast<qsizetype>(layout.Shortcut.size()))));
    // Because the action is also added to the window, its shortcut fires wherever the focus is
    // inside the window.
    action->setShortcutContext(Qt::WindowShortcut);
    action->setCheckable(layout.Checkable);
    const TAction id = layout.Id;
    connect(action, &QAction::triggered, this, [this, id] { RunAction(id); });
    addAction(action);
    actions_[static_cast<std::size_t>(layout.Id)] = action;
  }
  // A QActionGroup is exclusive by default, so checking one refresh speed or one view style
  // unchecks the others in its group.
  refreshGroup_ = new QActionGroup(this);
  for (TAction a : {RefreshHigh, RefreshMedium, RefreshLow}) refreshGroup_->addAction(Action(a));
  styleGroup_ = new QActionGroup(this);
  for (TAction a : {ViewStyleIcon, ViewStyleSmallIcon, ViewStyleList, ViewStyleReport}) styleGroup_->addAction(Action(a));
}

// Builds the application menu and the tabs and groups from their tables. Each widget that carries
// text is recorded with its catalog id in menuTitles_, menus_, subMenuButtons_, groups_,
// ribbonLabels_ or dropDowns_, so that ApplyInterfaceTexts can label and relabel them all.
void TMainWindow::BuildRibbon() {
  ribbon_ = new TRibbon(this);
  setMenuWidget(ribbon_);
  TApplicationMenu *menu = ribbon_->ApplicationMenu();
  const TApplicationMenuLayout &layout = ApplicationMenuLayout();
  for (TAction a : layout.Commands) menu->AddCommand(Action(a));
  for (const TRibbonSubMenu &sub : layout.SubMenus) {
    auto *m = new QMenu(this);
    m->setToolTipsVisible(true);
    for (const TRibbonMenuSection &section : sub.Sections) {
      // The section is created with an empty title; its text comes from TitleId in
      // ApplyInterfaceTexts.
      menuTitles_.push_back({m->addSection(QString()), section.TitleId});
      for (TAction a : section.Commands) m->addAction(Action(a));
    }
    menus_.push_back({m, sub.CaptionId});
    // A pointer to the layout's sub-menu entry is kept so ApplyInterfaceTexts can read its
    // CaptionId later.
    subMenuButtons_.push_back({menu->AddSubMenu(m, ActionIcon(sub.IconOf)), &sub});
  }
  for (TAction a : layout.BottomCommands) menu->AddBottomCommand(Action(a));
  for (TAction a : layout.QuickAccess) ribbon_->AddQuickAccess(Action(a));
  ribbon_->HelpButton()->setDefaultAction(Action(Help));
  ribbon_->HelpButton()->setToolButtonStyle(Qt::ToolButtonIconOnly);

  // All tabs are created before any group, so a group entry can name any tab regardless of the
  // table's order.
  for (const TRibbonTabEntry &tab : RibbonTabs()) tabs_[static_cast<std::size_t>(tab.Tab)] = ribbon_->AddTab();
  for (const TRibbonGroupEntry &entry : RibbonGroups()) {
    TRibbonGroup *g = ribbon_->AddGroup(tabs_[static_cast<std::size_t>(entry.Tab)]);
    groups_.push_back({g, entry.CaptionId});
    for (const TRibbonItem &item : entry.Items) {
      switch (item.Kind) {
        case TRibbonItemKind::Large: g->AddLarge(Action(item.Command)); break;
        case TRibbonItemKind::Small: g->AddSmall(Action(item.Command)); break;
        case TRibbonItemKind::NewColumn: g->NewColumn(); break;
        case TRibbonItemKind::Label: ribbonLabels_.push_back({g->AddLabel(), item.TextId}); break;
        case TRibbonItemKind::DropDown: {
          auto *commands = new QMenu(this);
          for (TAction a : item.Menu) commands->addAction(Action(a));
          dropDowns_.push_back({g->AddDropDown(commands, ActionIcon(item.Command), false), item.TextId});
          break;
        }
        case TRibbonItemKind::Picker: AddRibbonPicker(g, *item.Picker, item.TextId); break;
      }
    }
    // An OptionsPage of 0 means the group has no caption button. Otherwise a click opens the
    // options dialog on that page. groups_.back() is the group just pushed for this entry.
    if (entry.OptionsPage != 0) {
      QToolButton *button = g->CaptionButton();
      button->setObjectName(
          QString::fromLatin1(entry.CaptionButtonName.data(), static_cast<qsizetype>(entry.CaptionButtonName.size())));
      const int page = entry.OptionsPage;
      connect(button, &QToolButton::clicked, this, [this, page] { ShowOptions(page); });
      groups_.back().optionsButton = button;
    }
  }
}

// The picker is found again by its index in pickers_, not by a pointer, so the two lambdas look up
// the entry when they run.
void TMainWindow::AddRibbonPicker(TRibbonGroup *group, const TRibbonPicker &picker, int labelId) {
  auto *combo = new TPickerCombo(group);
  combo->setObjectName(QString::fromLatin1(picker.Name.data(), static_cast<qsizetype>(picker.Name.size())));
  combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  combo->setMinimumContentsLength(22);
  combo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  pickers_.push_back({combo, std::string(picker.Option), picker.Choices, labelId});
  const std::size_t index = pickers_.size() - 1;
  // The combo is refilled each time its popup opens, so its entries follow the current language
  // and the option's current value.
  connect(combo, &TPickerCombo::AboutToShowPopup, this, [this, index] { FillPicker(pickers_[index]); });
  connect(combo, &QComboBox::activated, this,
          [this, index](int chosen) { engine_.Options().SetParameter(pickers_[index].option, std::int32_t{chosen}); });
  group->AddSmallWidget(combo);
}

// The picker's choices in the interface's language, the option's value chosen.
void TMainWindow::FillPicker(const TPicker &picker) {
  // The blocker keeps the combo's signals quiet while it is cleared and refilled, so the refill
  // does not look like a user choice.
  const QSignalBlocker block(picker.combo);
  picker.combo->clear();
  for (int id : picker.entries) picker.combo->addItem(Label(id));
  // The option is clamped to rows 0..2: a stored 5 shows the third entry and a stored -1 shows the
  // first.
  picker.combo->setCurrentIndex(std::clamp(engine_.Options().GetInt(picker.option), 0, 2));
}

// Rewrites every caption, tip and accessible name from the catalog ids recorded at build time. It
// is called again after options are applied, so it must work on an already-labelled window.
void TMainWindow::ApplyInterfaceTexts() {
  // Qt's own texts and formats follow the catalog's language, whoever set it.
  FollowCatalogLanguage();
  // Site rows are relabelled only when the language differs from the one last applied, since
  // RelabelSiteRows rewrites every row.
  const bool languageChanged = textsLanguage_ != CurrentLanguage();
  textsLanguage_ = CurrentLanguage();
  if (languageChanged) RelabelSiteRows();
  const std::string hintModeKey = "HintMode";
  const int hintMode = engine_.Options().GetInt(hintModeKey);
  for (const TActionEntry &layout : ActionTable()) {
    QAction *action = Action(layout.Id);
    int captionId = layout.CaptionId;
    // The Delete caption depends on how many rows are selected.
    if (layout.Id == DeleteSite) captionId = DeleteSiteCaptionId(SelectedRows().size());
    QString caption = captionId ? Caption(captionId) : QString();
    if (layout.Id == ShowLogForm) caption = Caption(msg::LogToggleHint);
    if (layout.Id == ShowResultBox) caption = Caption(msg::ResultToggleHint);
    // The four view-style ids are taken as contiguous and in this order. For example,
    // ViewStyleList is offset 2, which gives msg::List.
    if (layout.Id >= ViewStyleIcon && layout.Id <= ViewStyleReport)
      caption = Caption(kViewStyleCaptions[static_cast<int>(layout.Id) - static_cast<int>(ViewStyleIcon)]);
    // The three selection commands get an empty caption; their tooltip is still built from the tip
    // text.
    if (layout.Id == SelectAll || layout.Id == SelectNone || layout.Id == SelecInvert) caption = QString();
    action->setText(caption);
    action->setIconText(caption);
    action->setToolTip(ScreenTip(hintMode, caption, layout.TipId ? Label(layout.TipId) : QString(), action->shortcut()));
    action->setStatusTip(layout.TipId ? Label(layout.TipId) : QString());
  }
  // Tips are shown only for hint modes 0 and 1.
  ribbon_->SetTipsEnabled(hintMode == 0 || hintMode == 1);
  for (QToolButton *b : ribbon_->findChildren<QToolButton *>())
    if (b->defaultAction()) b->setAccessibleName(AccessibleText(b->defaultAction()->text()));
  // The status-bar buttons are outside the ribbon, so the search above does not reach them and
  // they are named here.
  for (QToolButton *b : statusButtons_) b->setAccessibleName(AccessibleText(b->defaultAction()->text()));

  for (const TRibbonTabEntry &tab : RibbonTabs())
    ribbon_->SetTabCaption(tabs_[static_cast<std::size_t>(tab.Tab)], Caption(tab.CaptionId));
  for (const TGroupText &g : groups_) {
    // A group whose caption id is 0 shows the product name instead.
    g.group->SetCaption(g.captionId ? Label(g.captionId) : ToQ(ProductName));
    if (g.optionsButton) g.optionsButton->setAccessibleName(AccessibleText(Caption(msg::ProductOptions)));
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
    FillPicker(p);
    // The picker's accessible name is its label with every colon removed and the ends trimmed.
    p.combo->setAccessibleName(Label(p.labelId).remove(QLatin1Char(':')).trimmed());
  }
  for (auto &[m, id] : menus_) m->setTitle(Caption(id));
  for (auto &[t, id] : menuTitles_) t->setText(Label(id));
  for (auto &[b, sub] : subMenuButtons_) {
    b->setText(Caption(sub->CaptionId));
    b->setAccessibleName(AccessibleText(b->text()));
  }
  ribbon_->ApplicationMenu()->SetRecentHeader(Label(msg::RecentSessions));
  ribbon_->ApplicationButton()->setToolTip(
      QStringLiteral("<b>%1</b><br>%2")
          .arg(Label(msg::ProductButton).toHtmlEscaped(), Label(msg::ClickHereOpenSave).toHtmlEscaped()));
  ribbon_->ApplicationButton()->setAccessibleName(Label(msg::ProductButton));
  ribbon_->Tabs()->setAccessibleName(Label(msg::RibbonTabs));
  ribbon_->ApplicationMenu()->setAccessibleName(Label(msg::ProductButton));
  // The list is marked changed so that RebuildRecentSessions redoes it in the new language even
  // though no entry changed.
  engine_.Options().RecentSessions().Changed = true;
  RebuildRecentSessions();

  siteModel_->ApplyTexts();
  imModel_->ApplyTexts();
  imGroups_->RefreshCaptions();
  rightPager_->setTabText(0, Caption(msg::ImColumn));
  rightPager_->setTabText(1, Caption(msg::StatisticsPage));
  rightPager_->setTabText(2, Caption(msg::ImsPage));
  rightPager_->setTabText(3, Caption(msg::UrlColumn));
  mailView_->setHeaderLabels({Label(msg::ImColumn)});
  urlView_->setHeaderLabels({Label(msg::UrlColumn)});
  siteReport_->setAccessibleName(Label(msg::SitesView));
  siteIcons_->setAccessibleName(Label(msg::SitesView));
  imView_->setAccessibleName(Label(msg::ImList));
  siteReport_->header()->setAccessibleName(Label(msg::SitesView) + QStringLiteral(" : ") + Label(msg::WebSiteColumn));
  imView_->header()->setAccessibleName(Label(msg::ImList) + QStringLiteral(" : ") + Label(msg::UserId));
  statView_->setAccessibleName(Label(msg::StatisticsView));
  logBox_->setAccessibleName(Label(msg::LogView));
  mailView_->setAccessibleName(Label(msg::ImColumn));
  urlView_->setAccessibleName(Label(msg::UrlColumn));
  rightPager_->setAccessibleName(Label(msg::StatisticsPage) + QStringLiteral(" / ") + Label(msg::ImsPage));
  sbTime_->setAccessibleName(Label(msg::ElapsedTime));
  sbFound_->setAccessibleName(Label(msg::FoundCount));
  sbState_->setAccessibleName(Label(msg::StateField));
  progress_->setAccessibleName(Label(msg::ProgressField));
  refreshTitle_->setText(Label(msg::RefreshTitle));
  refreshButton_->setToolTip(Label(msg::RefreshHint));
  refreshButton_->setAccessibleName(Label(msg::RefreshHint));
  // The state field is redrawn from its stored catalog id, and then the statistics, the status bar
  // and the caption are redrawn.
  ShowStateText();
  RebuildStatistics();
  UpdateStatusBar();
  UpdateCaption();
}

void TMainWindow::ApplyLookAndFeel() {
  // The colour scheme comes from an integer option; the log box either takes the scheme's
  // pager-tab colours or stays grey on black.
  const TColorScheme scheme = SchemeFromOption(engine_.Options().GetInt("ColorScheme"));
  const TSchemeColours colours = SchemeColours(scheme);
  ApplyProgramScheme(scheme);
  if (engine_.Options().GetBool("LoggingAdaptBox"))
    logBox_->SetColours(colours.PagerTab, colours.PagerTabText);
  else
    logBox_->SetColours(Qt::black, QColor(0xc0, 0xc0, 0xc0));
  const int hintMode = engine_.Options().GetInt("HintMode");
  // This uses the same rule as ApplyInterfaceTexts, so a change of hint mode takes effect without
  // relabelling.
  ribbon_->SetTipsEnabled(hintMode == 0 || hintMode == 1);
}

}  // namespace skimbolt::gui
