/*
 * Builds the main window's ribbon out of plain widgets: the application button opening a popup
 * menu, quick-access buttons, a tab bar switching a stack of pages, and groups of buttons and
 * lists on each page. TRibbon keeps, for each tab, its page layout and its groups left to right; a
 * tab's index is also the index of its page and of its group list. When the width, a group caption
 * or a command caption changes, one queued fit per event-loop turn steps the rightmost groups down
 * through TRibbonGroupSize until each tab fits. The same event filter also swallows screen tips
 * when hints are off.
 */
#include "widgets/Ribbon.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QResizeEvent>
#include <QScreen>
#include <QStackedWidget>
#include <QStyleOptionMenuItem>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "language/GuiText.h"
#include "widgets/Icons.h"

namespace skimbolt::gui {

namespace {

// The narrowest large button that still shows its caption under the icon.
constexpr int kLargeButtonWidth = 58;
// Letters a drop-down list keeps in a narrowed group (the open list shows
// its entries in full).
constexpr int kNarrowListLength = 12;
// Room on each side of a menu's section title (the style's text margin and
// some air).
constexpr int kSectionTitleMargin = 8;

// Drops the cached sizes of a widget's layouts, so that its size hint
// follows the buttons' new styles at once.
void InvalidateLayouts(QWidget *widget) {
  // findChildren searches recursively, so nested column layouts are reached as well; without this
  // the size hints read during a fit would still reflect the old button styles.
  for (QLayout *layout : widget->findChildren<QLayout *>()) layout->invalidate();
  if (widget->layout()) widget->layout()->invalidate();
}

}  // namespace

// Width = widest visible titled separator + frame, margin and air on both sides + the menu's
// contents margins. Example: a 120-pixel title with a frame of 1 and a margin of 0 gives 120 + 2 ×
// 9 = 138, plus the contents margins.
int SectionTitlesWidth(const QMenu &menu) {
  QStyleOptionMenuItem option;
  option.initFrom(&menu);
  const int frame = menu.style()->pixelMetric(QStyle::PM_MenuPanelWidth, &option, &menu);
  const int hMargin = menu.style()->pixelMetric(QStyle::PM_MenuHMargin, &option, &menu);
  const QMargins contents = menu.contentsMargins();
  int width = 0;
  for (const QAction *action : menu.actions()) {
    // Only separators that carry text (section titles) count; plain separators and hidden entries
    // are skipped.
    if (!action->isSeparator() || action->text().isEmpty() || !action->isVisible()) continue;
    width = std::max(width, menu.fontMetrics().horizontalAdvance(action->text()));
  }
  if (width == 0) return 0;
  return width + 2 * (frame + hMargin + kSectionTitleMargin) + contents.left() + contents.right();
}

void TPickerCombo::showPopup() {
  // The signal is sent before the list opens, so a connected slot can refill the entries that are
  // about to be shown.
  emit AboutToShowPopup();
  QComboBox::showPopup();
}

TRibbonGroup::TRibbonGroup(QWidget *parent) : QFrame(parent) {
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(4, 2, 4, 1);
  outer->setSpacing(1);
  columns_ = new QHBoxLayout;
  columns_->setSpacing(2);
  outer->addLayout(columns_, 1);
  captionRow_ = new QHBoxLayout;
  caption_ = new QLabel(this);
  caption_->setObjectName(QStringLiteral("RibbonGroupCaption"));
  caption_->setAlignment(Qt::AlignCenter);
  QFont small = caption_->font();
  // Shrinks the caption font to nine tenths of its size.
  small.setPointSizeF(small.pointSizeF() * 0.9);
  caption_->setFont(small);
  captionRow_->addWidget(caption_, 1);
  outer->addLayout(captionRow_);
}

void TRibbonGroup::SetCaption(const QString &caption) {
  // Only a real change sends the signal, so setting the same text again does not cause a refit.
  const bool changed = caption_->text() != caption;
  caption_->setText(caption);
  setAccessibleName(caption);
  caption_->setAccessibleName(caption);
  if (changed) emit CaptionChanged();
}

void TRibbonGroup::SetSize(TRibbonGroupSize size) {
  size_ = size;
  // The sizes are ordered, so each comparison also holds for every larger size; at LargeIcons, for
  // example, small buttons are icon-only and lists are narrowed as well.
  const bool smallIcons = size >= TRibbonGroupSize::SmallIcons;
  const bool largeIcons = size >= TRibbonGroupSize::LargeIcons;
  for (QToolButton *button : smallButtons_)
    button->setToolButtonStyle(smallIcons ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
  // At full width, large buttons keep kLargeButtonWidth so that their caption under the icon is
  // not squeezed; icon-only buttons drop that floor.
  for (QToolButton *button : largeButtons_) {
    button->setToolButtonStyle(largeIcons ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextUnderIcon);
    button->setMinimumWidth(largeIcons ? 0 : kLargeButtonWidth);
  }
  for (std::size_t i = 0; i < lists_.size(); ++i) {
    QComboBox *list = lists_[i];
    const bool narrow = size >= TRibbonGroupSize::NarrowLists;
    // Going back to a smaller size restores the length recorded when the list was added.
    list->setMinimumContentsLength(narrow ? kNarrowListLength : listLengths_[i]);
    // The list keeps its minimum size from the longer length: the bound
    // holds it to the narrow one.
    list->setMaximumWidth(narrow ? list->sizeHint().width() : QWIDGETSIZE_MAX);
  }
}

QToolButton *TRibbonGroup::AddLarge(QAction *action) {
  auto *button = new QToolButton(this);
  button->setDefaultAction(action);
  button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  button->setIconSize(QSize(32, 32));
  button->setAutoRaise(true);
  button->setMinimumWidth(kLargeButtonWidth);
  button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  columns_->addWidget(button);
  // The next small item starts a fresh column to the right of this button instead of joining the
  // column before it.
  smallColumn_ = nullptr;
  largeButtons_.push_back(button);
  return button;
}

QVBoxLayout *TRibbonGroup::SmallColumn() {
  // Every small item takes one row. Example: four AddSmall calls fill rows 1–3 of one column, and
  // the fourth opens a new column with its row count reset to 1.
  if (!smallColumn_ || smallRows_ >= 3) {
    smallColumn_ = new QVBoxLayout;
    smallColumn_->setSpacing(0);
    columns_->addLayout(smallColumn_);
    smallRows_ = 0;
  }
  ++smallRows_;
  return smallColumn_;
}

QToolButton *TRibbonGroup::AddSmall(QAction *action) {
  auto *button = new QToolButton(this);
  button->setDefaultAction(action);
  button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  button->setIconSize(QSize(16, 16));
  button->setAutoRaise(true);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  // Small buttons expand horizontally so that all entries of a column share its width.
  SmallColumn()->addWidget(button);
  smallButtons_.push_back(button);
  return button;
}

QToolButton *TRibbonGroup::AddDropDown(QMenu *menu, const QIcon &icon, bool large) {
  auto *button = new QToolButton(this);
  button->setMenu(menu);
  button->setPopupMode(QToolButton::InstantPopup);
  button->setIcon(icon);
  button->setAutoRaise(true);
  // A large drop-down is laid out like AddLarge and a small one like AddSmall, and it is listed
  // with that kind so that SetSize restyles it. A large drop-down does not get the minimum width
  // that AddLarge sets at creation, but it does get it from the first SetSize.
  if (large) {
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(QSize(32, 32));
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    columns_->addWidget(button);
    smallColumn_ = nullptr;
    largeButtons_.push_back(button);
  } else {
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIconSize(QSize(16, 16));
    SmallColumn()->addWidget(button);
    smallButtons_.push_back(button);
  }
  return button;
}

QLabel *TRibbonGroup::AddLabel() {
  auto *label = new QLabel(this);
  // A label also uses a small row, so it counts toward the three rows of a column.
  SmallColumn()->addWidget(label);
  return label;
}

void TRibbonGroup::AddSmallWidget(QWidget *widget) {
  widget->setParent(this);
  SmallColumn()->addWidget(widget);
  if (auto *list = qobject_cast<QComboBox *>(widget)) {
    lists_.push_back(list);
    // The full length is read when the list is added, so a list must have its minimum contents
    // length set before it is passed here; lists_ and listLengths_ stay parallel by index.
    listLengths_.push_back(list->minimumContentsLength());
  }
}

// Small items added after this start a new column even if the current one has free rows.
void TRibbonGroup::NewColumn() { smallColumn_ = nullptr; }

QToolButton *TRibbonGroup::CaptionButton() {
  // Created on first use and placed after the caption label; the label has stretch 1, so the
  // button sits at the right end of the caption row.
  if (!captionButton_) {
    captionButton_ = new QToolButton(this);
    captionButton_->setAutoRaise(true);
    captionButton_->setIconSize(QSize(10, 10));
    captionButton_->setIcon(style()->standardIcon(QStyle::SP_TitleBarNormalButton));
    captionButton_->setFixedSize(14, 14);
    captionRow_->addWidget(captionButton_);
  }
  return captionButton_;
}

// The Popup window flag makes the menu a popup window, which closes when the user clicks outside
// it.
TApplicationMenu::TApplicationMenu(QWidget *parent) : QFrame(parent, Qt::Popup) {
  setObjectName(QStringLiteral("ApplicationMenu"));
  setFrameShape(QFrame::StyledPanel);
  setAutoFillBackground(true);
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(4, 4, 4, 4);
  auto *panes = new QHBoxLayout;
  commands_ = new QVBoxLayout;
  commands_->setSpacing(1);
  auto *left = new QWidget(this);
  left->setLayout(commands_);
  left->setMinimumWidth(220);
  auto *right = new QFrame(this);
  right->setObjectName(QStringLiteral("RecentPane"));
  right->setFrameShape(QFrame::StyledPanel);
  right->setAutoFillBackground(true);
  right->setBackgroundRole(QPalette::Base);
  right->setMinimumWidth(300);
  auto *rightLayout = new QVBoxLayout(right);
  recentHeader_ = new QLabel(right);
  QFont bold = recentHeader_->font();
  bold.setBold(true);
  recentHeader_->setFont(bold);
  rightLayout->addWidget(recentHeader_);
  auto *line = new QFrame(right);
  line->setFrameShape(QFrame::HLine);
  rightLayout->addWidget(line);
  recent_ = new QVBoxLayout;
  rightLayout->addLayout(recent_);
  rightLayout->addStretch(1);
  panes->addWidget(left);
  panes->addWidget(right, 1);
  outer->addLayout(panes, 1);
  bottom_ = new QHBoxLayout;
  bottom_->addStretch(1);
  outer->addLayout(bottom_);
  // The stretch is added last so that AddCommand and AddSubMenu can insert just before it and keep
  // the commands packed at the top.
  commands_->addStretch(1);
}

QToolButton *TApplicationMenu::AddCommand(QAction *action) {
  auto *button = new QToolButton(this);
  button->setDefaultAction(action);
  button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  button->setIconSize(QSize(24, 24));
  button->setAutoRaise(true);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The menu closes as soon as the command's action is triggered.
  connect(button, &QToolButton::triggered, this, &QWidget::hide);
  // count() - 1 is the position of the trailing stretch, so commands appear in the order they are
  // added.
  commands_->insertWidget(commands_->count() - 1, button);
  return button;
}

QToolButton *TApplicationMenu::AddSubMenu(QMenu *menu, const QIcon &icon) {
  auto *button = new QToolButton(this);
  button->setMenu(menu);
  button->setIcon(icon);
  button->setPopupMode(QToolButton::InstantPopup);
  button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  button->setIconSize(QSize(24, 24));
  button->setAutoRaise(true);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Choosing any entry of the submenu also closes the application menu.
  connect(menu, &QMenu::triggered, this, &QWidget::hide);
  // The style sizes a menu by its commands only: a wider section title
  // would be cut, so the menu is widened to it each time it opens (the
  // titles follow the language).
  connect(menu, &QMenu::aboutToShow, menu, [menu] { menu->setMinimumWidth(SectionTitlesWidth(*menu)); });
  // Inserted before the trailing stretch, like AddCommand.
  commands_->insertWidget(commands_->count() - 1, button);
  return button;
}

void TApplicationMenu::AddBottomCommand(QAction *action) {
  auto *button = new QToolButton(this);
  button->setDefaultAction(action);
  button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  connect(button, &QToolButton::triggered, this, &QWidget::hide);
  // The stretch added in the constructor comes first, so bottom commands line up at the right.
  bottom_->addWidget(button);
}

void TApplicationMenu::SetRecentHeader(const QString &header) {
  recentHeader_->setText(header);
  recentHeader_->setAccessibleName(header);
}

void TApplicationMenu::SetRecentEntries(const QStringList &entries, const std::function<void(int)> &onClick) {
  // Deletes the previous entry buttons, so each call replaces the whole list; takeAt returns null
  // once the layout is empty, which ends the loop.
  while (QLayoutItem *item = recent_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  for (int i = 0; i < entries.size(); ++i) {
    auto *button = new QToolButton(this);
    // The number becomes the keyboard mnemonic; ampersands in the entry are doubled so that they
    // show as text. Example: entry "A&B" at index 0 becomes "&1  A&&B", shown as "1  A&B" with the
    // 1 underlined. The accessible name keeps the raw entry.
    button->setText(QStringLiteral("&%1  %2").arg(i + 1).arg(QString(entries[i]).replace(QLatin1Char('&'), QStringLiteral("&&"))));
    button->setAccessibleName(entries[i]);
    button->setAutoRaise(true);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The callback and the index are captured by value; the menu is hidden before the callback
    // runs.
    connect(button, &QToolButton::clicked, this, [this, onClick, i] {
      hide();
      onClick(i);
    });
    recent_->addWidget(button);
  }
}

void TApplicationMenu::Popup(const QPoint &at) {
  // Resizing to the current contents first lets the popup follow the latest recent entries before
  // it is placed.
  adjustSize();
  move(at);
  show();
}

TRibbon::TRibbon(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Ribbon"));
  setAttribute(Qt::WA_StyledBackground);
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(4, 3, 4, 0);
  outer->setSpacing(0);

  auto *top = new QHBoxLayout;
  top->setSpacing(2);
  appButton_ = new QToolButton(this);
  appButton_->setObjectName(QStringLiteral("ApplicationButton"));
  // Filtered so that its screen tip follows the hint setting.
  appButton_->installEventFilter(this);
  appButton_->setIcon(ApplicationIcon());
  appButton_->setIconSize(QSize(22, 22));
  appButton_->setFixedSize(28, 28);
  appMenu_ = new TApplicationMenu(this);
  connect(appButton_, &QToolButton::clicked, this,
          [this] { appMenu_->Popup(appButton_->mapToGlobal(QPoint(0, appButton_->height()))); });
  top->addWidget(appButton_);
  quickAccess_ = new QHBoxLayout;
  quickAccess_->setSpacing(0);
  top->addLayout(quickAccess_);
  top->addSpacing(8);

  tabs_ = new QTabBar(this);
  tabs_->setObjectName(QStringLiteral("RibbonTabs"));
  tabs_->setDrawBase(false);
  tabs_->setExpanding(false);
  top->addWidget(tabs_);
  top->addStretch(1);
  helpButton_ = new QToolButton(this);
  helpButton_->setAutoRaise(true);
  top->addWidget(helpButton_);
  outer->addLayout(top);

  pages_ = new QStackedWidget(this);
  pages_->setObjectName(QStringLiteral("RibbonPages"));
  // The pages keep a fixed height, so the resize filter below only needs to watch the width.
  pages_->setFixedHeight(96);
  // Filtered so that a width change refits the groups.
  pages_->installEventFilter(this);
  outer->addWidget(pages_);
  // A tab's index is also its page index, because AddTab adds the tab and the page together.
  connect(tabs_, &QTabBar::currentChanged, pages_, &QStackedWidget::setCurrentIndex);
}

QToolButton *TRibbon::AddQuickAccess(QAction *action) {
  auto *button = new QToolButton(this);
  button->setDefaultAction(action);
  button->setToolButtonStyle(Qt::ToolButtonIconOnly);
  button->setIconSize(QSize(16, 16));
  button->setAutoRaise(true);
  button->installEventFilter(this);
  quickAccess_->addWidget(button);
  return button;
}

int TRibbon::AddTab() {
  auto *page = new QWidget(pages_);
  page->setObjectName(QStringLiteral("RibbonPage"));
  auto *layout = new QHBoxLayout(page);
  layout->setContentsMargins(0, 2, 0, 2);
  layout->setSpacing(0);
  // Groups are inserted before this stretch, so they pack to the left in the order they are added.
  layout->addStretch(1);
  pages_->addWidget(page);
  pageLayouts_.push_back(layout);
  groups_.emplace_back();
  // The tab starts with an empty caption; the returned index also indexes pageLayouts_ and
  // groups_, which grow in step with the tabs.
  return tabs_->addTab(QString());
}

void TRibbon::SetTabCaption(int tab, const QString &caption) {
  tabs_->setTabText(tab, caption);
  tabs_->setAccessibleTabName(tab, AccessibleText(caption));
}

TRibbonGroup *TRibbon::AddGroup(int tab) {
  // at throws for a tab index AddTab did not return.
  QHBoxLayout *layout = pageLayouts_.at(static_cast<std::size_t>(tab));
  auto *group = new TRibbonGroup(pages_->widget(tab));
  // Inserted before the page's trailing stretch.
  layout->insertWidget(layout->count() - 1, group);
  groups_.at(static_cast<std::size_t>(tab)).push_back(group);
  connect(group, &TRibbonGroup::CaptionChanged, this, &TRibbon::ScheduleFit);
  // Screen tips of every button of the group follow the hint mode; a new
  // caption of one of its commands may change what fits.
  QMetaObject::invokeMethod(this, [this, group] {
    // Because the call is queued, it runs after the caller has filled the group; buttons added
    // after it has run get neither the filter nor the caption watch.
    for (auto *button : group->findChildren<QToolButton *>()) {
      button->installEventFilter(this);
      if (QAction *action = button->defaultAction()) {
        // QAction::changed fires for any change, such as enabled or checked state, so a refit is
        // scheduled only when the caption differs from the last one seen; the captured copy is
        // then updated for the next comparison.
        connect(action, &QAction::changed, this, [this, button, text = action->text()]() mutable {
          if (button->defaultAction() && button->defaultAction()->text() != text) {
            text = button->defaultAction()->text();
            ScheduleFit();
          }
        });
      }
    }
    ScheduleFit();
  }, Qt::QueuedConnection);
  return group;
}

void TRibbon::ScheduleFit() {
  // Several requests in one event-loop turn lead to a single FitGroups; for example, a language
  // change that renames many captions and commands causes one fit.
  if (fitPending_) return;
  fitPending_ = true;
  QMetaObject::invokeMethod(this, [this] {
    fitPending_ = false;
    FitGroups();
  }, Qt::QueuedConnection);
}

void TRibbon::FitGroups() {
  // Prevents a fit from starting while another one is still changing layouts.
  if (fitting_) return;
  fitting_ = true;
  for (std::size_t tab = 0; tab < groups_.size(); ++tab) FitTab(tab);
  fitting_ = false;
}

void TRibbon::FitTab(std::size_t tab) {
  const std::vector<TRibbonGroup *> &groups = groups_[tab];
  QWidget *page = pages_->widget(static_cast<int>(tab));
  const QMargins margins = pageLayouts_[tab]->contentsMargins();
  // Every tab is measured against the width of the shared page stack, including tabs that are not
  // shown.
  const int available = pages_->width() - margins.left() - margins.right();
  // Each call refreshes the layouts of the shown groups and adds up their widths; hidden groups
  // still get a size but are not counted.
  const auto needed = [&groups] {
    int width = 0;
    for (TRibbonGroup *group : groups) {
      if (group->isHidden()) continue;
      InvalidateLayouts(group);
      width += group->sizeHint().width();
    }
    return width;
  };
  // Every fit starts again from full size, so groups grow back when the ribbon gets wider.
  for (TRibbonGroup *group : groups) group->SetSize(TRibbonGroupSize::Full);
  for (int step = static_cast<int>(TRibbonGroupSize::NarrowLists); step <= static_cast<int>(TRibbonGroupSize::LargeIcons);
       ++step) {
    // Example: 600 pixels available and 700 needed. The rightmost group is narrowed first and the
    // total is measured again; if it is still too wide, the next group to the left is narrowed.
    // When all groups are narrowed, the next step starts again from the rightmost group. This
    // stops as soon as the tab fits or when LargeIcons is reached.
    for (auto it = groups.rbegin(); it != groups.rend() && needed() > available; ++it)
      (*it)->SetSize(static_cast<TRibbonGroupSize>(step));
  }
  // Refreshes the whole page so that it lays out its groups at their new sizes.
  InvalidateLayouts(page);
}

bool TRibbon::eventFilter(QObject *watched, QEvent *event) {
  if (watched == pages_ && event->type() == QEvent::Resize) {
    const auto *resize = static_cast<const QResizeEvent *>(event);
    // Returning false lets the stack still handle its own resize.
    if (resize->oldSize().width() != resize->size().width()) FitGroups();
    return false;
  }
  // Consuming ToolTip events hides screen tips on every widget this object filters: the
  // application button, quick-access buttons, group buttons and widgets passed to
  // FollowTipSetting.
  if (event->type() == QEvent::ToolTip && !tipsEnabled_) return true;
  return QWidget::eventFilter(watched, event);
}

}  // namespace skimbolt::gui
