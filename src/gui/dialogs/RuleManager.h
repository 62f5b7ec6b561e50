#pragma once
// The rule manager window: one rule list of the program over the
// rule-manager model, shown in a view of four styles (icons, small icons,
// list, report with the three columns) switched by the buttons of the status
// bar, with its commands (new, modify, delete, duplicate, up, down, the
// enable toggle), their shortcuts and enabling rules, the context menu, the
// guide link and the rule editor. Every change goes straight into the list.
// The window stands for one window that lives for the whole run: the view
// style chosen last is the one the next showing opens with.
// Main thread; modal; the list and the options outlive the window.

#include <QDialog>

#include <optional>

#include "dialogs/RuleEditor.h"

class QAbstractItemView;
class QAction;
class QActionGroup;
class QListView;
class QStackedWidget;
class QTreeView;

namespace skimbolt {
class TManagedRegEx;
class TOptions;
}  // namespace skimbolt

namespace skimbolt::gui {

class TRuleTableModel;

// The styles of the rule view, in the order of their buttons.
enum class TRuleViewStyle : int { Icon = 0, SmallIcon = 1, List = 2, Report = 3 };

class TRuleManagerDialog final : public QDialog {
  Q_OBJECT
 public:
  // `commandCaption`: the caption of the command that opened the list.
  TRuleManagerDialog(QWidget *parent, TManagedRegEx &list, TOptions &options, const QString &commandCaption,
                     TRuleWindowServices services = {});

  TRuleTableModel *Rows() const { return rows_; }
  QTreeView *ReportView() const { return report_; }
  QListView *IconView() const { return icons_; }
  // The view of the current style.
  QAbstractItemView *CurrentView() const;
  QAction *Command(const char *name) const;
  std::optional<std::size_t> Selected() const;
  void Select(std::size_t index);

  TRuleViewStyle ViewStyle() const { return style_; }
  void SetViewStyle(TRuleViewStyle style);

  void NewRule();
  void ModifyRule();
  void DeleteRule();
  void DuplicateRule();
  void UpRule();
  void DownRule();
  void ToggleRule();
  void OpenGuide();

 private:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void ShowContextMenu(QAbstractItemView *view, const QPoint &at);
  void Rebuild();
  void UpdateStates();

  TManagedRegEx &list_;
  TOptions &options_;
  TRuleWindowServices services_;
  TRuleTableModel *rows_ = nullptr;
  QStackedWidget *views_ = nullptr;
  QTreeView *report_ = nullptr;
  QListView *icons_ = nullptr;
  QActionGroup *styles_ = nullptr;
  TRuleViewStyle style_ = TRuleViewStyle::Report;
  int hintMode_ = 0;  // "HintMode" when the window was made
  QAction *new_ = nullptr, *modify_ = nullptr, *delete_ = nullptr, *duplicate_ = nullptr, *up_ = nullptr,
          *down_ = nullptr, *toggle_ = nullptr;
};

class TSessionCommands;

// The services of the desktop program: the session's copied sites guarded
// while an editor is open, links through the desktop's opener.
TRuleWindowServices SessionRuleServices(TSessionCommands &session);

// Shows the manager of `list`, opened by the command captioned `commandCaption`.
void ShowRuleManager(QWidget *parent, TManagedRegEx &list, TOptions &options, const QString &commandCaption,
                     TRuleWindowServices services = {});

}  // namespace skimbolt::gui
