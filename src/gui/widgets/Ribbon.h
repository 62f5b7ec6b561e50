#pragma once
// The hand-built ribbon of the main window: the application button with its
// menu and recent-sessions pane, the quick-access toolbar, the tabs with
// their groups (captions, caption buttons, large and small buttons, drop-downs,
// labels and pickers) and the help button. Texts and actions are given by the
// main window; screen tips follow the hint mode. Main thread.

#include <QComboBox>
#include <QFrame>
#include <QList>
#include <QWidget>

#include <functional>
#include <vector>

class QAction;
class QBoxLayout;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QMenu;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QVBoxLayout;

namespace skimbolt::gui {

// The width a menu needs for its longest section title to show in full
// (0 without titles).
int SectionTitlesWidth(const QMenu &menu);

// A drop-down list of the ribbon that asks for its entries each time it opens.
class TPickerCombo final : public QComboBox {
  Q_OBJECT
 public:
  using QComboBox::QComboBox;
  void showPopup() override;
 signals:
  void AboutToShowPopup();
};

// How far a group gives way when its tab is too narrow for every group at
// full size: each step keeps what the one before dropped.
enum class TRibbonGroupSize : int {
  Full = 0,
  NarrowLists = 1,  // drop-down lists show the start of their choice only
  SmallIcons = 2,   // small buttons and drop-downs show their icon only
  LargeIcons = 3,   // large buttons too (their caption stays in the screen tip)
};

class TRibbonGroup final : public QFrame {
  Q_OBJECT
 public:
  explicit TRibbonGroup(QWidget *parent = nullptr);
  void SetSize(TRibbonGroupSize size);
  TRibbonGroupSize Size() const { return size_; }
  void SetCaption(const QString &caption);
 signals:
  void CaptionChanged();

 public:
  QToolButton *AddLarge(QAction *action);
  // Small rows stack three to a column.
  QToolButton *AddSmall(QAction *action);
  QToolButton *AddDropDown(QMenu *menu, const QIcon &icon, bool large);
  QLabel *AddLabel();
  void AddSmallWidget(QWidget *widget);
  void NewColumn();
  // The small button at the right of the caption (created on first use).
  QToolButton *CaptionButton();
  QLabel *CaptionLabel() const { return caption_; }

 private:
  QVBoxLayout *SmallColumn();

  QHBoxLayout *columns_;
  QVBoxLayout *smallColumn_ = nullptr;
  int smallRows_ = 0;
  QLabel *caption_;
  QToolButton *captionButton_ = nullptr;
  QHBoxLayout *captionRow_;
  TRibbonGroupSize size_ = TRibbonGroupSize::Full;
  std::vector<QToolButton *> largeButtons_;
  std::vector<QToolButton *> smallButtons_;
  std::vector<QComboBox *> lists_;
  std::vector<int> listLengths_;  // their full minimum contents length
};

// The application menu: commands on the left, recent sessions on the right.
class TApplicationMenu final : public QFrame {
  Q_OBJECT
 public:
  explicit TApplicationMenu(QWidget *parent = nullptr);
  QToolButton *AddCommand(QAction *action);
  QToolButton *AddSubMenu(QMenu *menu, const QIcon &icon);
  void AddBottomCommand(QAction *action);
  void SetRecentHeader(const QString &header);
  // Entries: display text; the callback gets the index clicked.
  void SetRecentEntries(const QStringList &entries, const std::function<void(int)> &onClick);
  void Popup(const QPoint &at);

 private:
  QVBoxLayout *commands_;
  QHBoxLayout *bottom_;
  QLabel *recentHeader_;
  QVBoxLayout *recent_;
};

class TRibbon final : public QWidget {
  Q_OBJECT
 public:
  explicit TRibbon(QWidget *parent = nullptr);

  QToolButton *ApplicationButton() const { return appButton_; }
  TApplicationMenu *ApplicationMenu() const { return appMenu_; }
  QToolButton *AddQuickAccess(QAction *action);
  QToolButton *HelpButton() const { return helpButton_; }
  int AddTab();
  void SetTabCaption(int tab, const QString &caption);
  TRibbonGroup *AddGroup(int tab);
  QTabBar *Tabs() const { return tabs_; }
  // Screen tips shown on the ribbon's buttons: false hides them.
  void SetTipsEnabled(bool enabled) { tipsEnabled_ = enabled; }
  bool TipsEnabled() const { return tipsEnabled_; }
  // A command button outside the ribbon (the status bar's) whose screen tip
  // follows the same setting.
  void FollowTipSetting(QWidget *button) { button->installEventFilter(this); }
  // Gives every tab's groups the largest size that lets them all fit in the
  // ribbon's width, reducing the rightmost groups first, one step at a time
  // (runs by itself on a resize and when a caption or a command's text changes).
  void FitGroups();

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  QToolButton *appButton_;
  TApplicationMenu *appMenu_;
  QHBoxLayout *quickAccess_;
  QTabBar *tabs_;
  QToolButton *helpButton_;
  QStackedWidget *pages_;
  std::vector<QHBoxLayout *> pageLayouts_;
  std::vector<std::vector<TRibbonGroup *>> groups_;  // by tab, left to right
  bool tipsEnabled_ = true;
  bool fitPending_ = false;
  bool fitting_ = false;

  void ScheduleFit();
  void FitTab(std::size_t tab);
};

}  // namespace skimbolt::gui
