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

// A drop-down list of the ribbon that asks for its entries each time it opens.
class TPickerCombo final : public QComboBox {
  Q_OBJECT
 public:
  using QComboBox::QComboBox;
  void showPopup() override;
 signals:
  void AboutToShowPopup();
};

class TRibbonGroup final : public QFrame {
  Q_OBJECT
 public:
  explicit TRibbonGroup(QWidget *parent = nullptr);
  void SetCaption(const QString &caption);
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
  bool tipsEnabled_ = true;
};

}  // namespace skimbolt::gui
