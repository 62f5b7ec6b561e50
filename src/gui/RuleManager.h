#pragma once
// The rule manager window: one rule list of the program over the
// rule-manager model, with its commands (new, modify, delete, duplicate, up,
// down, the enable toggle), their shortcuts and enabling rules, the context
// menu and the rule editor. Every change goes straight into the list.
// Main thread; modal; the list and the options outlive the window.

#include <QDialog>

#include <optional>

#include "RuleEditor.h"

class QAction;
class QTreeWidget;

namespace skimbolt {
class TManagedRegEx;
class TOptions;
}  // namespace skimbolt

namespace skimbolt::gui {

class TRuleManagerDialog final : public QDialog {
  Q_OBJECT
 public:
  // `commandCaption`: the caption of the command that opened the list.
  TRuleManagerDialog(QWidget *parent, TManagedRegEx &list, TOptions &options, const QString &commandCaption,
                     TClipboardGuard guard = {});

  QTreeWidget *View() const { return view_; }
  QAction *Command(const char *name) const;
  std::optional<std::size_t> Selected() const;
  void Select(std::size_t index);

  void NewRule();
  void ModifyRule();
  void DeleteRule();
  void DuplicateRule();
  void UpRule();
  void DownRule();
  void ToggleRule();

 private:
  void Rebuild();
  void UpdateStates();

  TManagedRegEx &list_;
  TOptions &options_;
  TClipboardGuard guard_;
  QTreeWidget *view_ = nullptr;
  QAction *new_ = nullptr, *modify_ = nullptr, *delete_ = nullptr, *duplicate_ = nullptr, *up_ = nullptr,
          *down_ = nullptr, *toggle_ = nullptr;
};

// Shows the manager of `list`, opened by the command captioned `commandCaption`.
void ShowRuleManager(QWidget *parent, TManagedRegEx &list, TOptions &options, const QString &commandCaption,
                     TClipboardGuard guard = {});

}  // namespace skimbolt::gui
