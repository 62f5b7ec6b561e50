#pragma once
// The options dialog: a navigation bar of three groups of page buttons and
// sixteen pages whose controls are laid out from the option control table.
// The widgets only show and edit an options-dialog model; the model fills
// from and applies to the options store. Pages 11 and 15 have no button and
// are reached through ShowOnPage. The dialog lives as long as its owner and
// keeps the page shown last. Main thread; modal.

#include <QDialog>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "config/OptionsDialogModel.h"

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace skimbolt {
class TOptions;
}

namespace skimbolt::gui {

inline constexpr int kOptionPages = 16;

// What the dialog asks of the program around it.
struct TOptionsDialogHooks {
  // After Apply stored the values: the main window re-applies texts, look and panels.
  std::function<void()> Applied;
  // Page 4's "Verify now..." and "More details..." buttons.
  std::function<void()> VerifyNow;
  std::function<void()> MoreDetails;
};

class TOptionsDialog final : public QDialog {
  Q_OBJECT
 public:
  TOptionsDialog(QWidget *parent, TOptions &options, TOptionsDialogModel model, TOptionsDialogHooks hooks);
  ~TOptionsDialog() override;

  // Shows the dialog modally on `page` (1..16; 0 keeps the page shown last),
  // with the blinking marker `blink` (0 none, 1 beside the processor boxes,
  // 2 beside the thread count) and the navigation bar collapsed or not.
  // The dialog's result (Accepted for OK).
  int ShowOnPage(int page, int blink = 0, bool collapsed = false);

  // Dialog fill: captions from the catalog, values from the store, enabling.
  void FillFromStore();
  // The Apply button.
  void ApplyChanges();
  // The Reset options button (asks first) and the Reset notifications button.
  void ResetOptions();
  void ResetNotifications();

  int CurrentPage() const { return page_; }
  void SelectPage(int page);
  TOptionsDialogModel &Model() { return model_; }
  // Whether the marker `n` (1, 2) is blinking (the timer runs).
  bool Blinking() const;

 protected:
  void done(int result) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  struct TBinding {
    const TOptionControl *Control;
    QWidget *Widget;
    QLabel *Label;  // the caption beside it, or null
  };

  void Build();
  QWidget *BuildPage(int page);
  void ApplyTexts();
  void ShowModel();
  void UpdateEnabling();
  void StopBlinking();
  void Edited();

  TOptions &options_;
  TOptionsDialogModel model_;
  TOptionsDialogHooks hooks_;
  QTreeWidget *nav_ = nullptr;
  std::map<int, QTreeWidgetItem *> navItems_;
  std::vector<std::pair<QTreeWidgetItem *, int>> navGroups_;
  QStackedWidget *stack_ = nullptr;
  std::vector<std::pair<QLabel *, int>> pageTitles_;     // page -> title label
  std::vector<std::pair<QLabel *, int>> pageSubtitles_;
  std::vector<TBinding> bindings_;
  std::vector<std::function<void()>> relabel_;           // other captions
  std::vector<QAbstractButton *> processorBoxes_;
  QWidget *markers_[2] = {nullptr, nullptr};
  QTimer *blinkTimer_ = nullptr;
  int blink_ = 0;
  QPushButton *ok_ = nullptr, *cancel_ = nullptr, *apply_ = nullptr, *reset_ = nullptr, *resetAlerts_ = nullptr;
  std::map<QObject *, QAbstractButton *> checkCaptions_;  // caption label -> its box
  QLineEdit *port_ = nullptr;
  QString portBefore_;
  int page_ = 1;
  bool showing_ = false;
};

}  // namespace skimbolt::gui
