#pragma once
// The rule editor: one rule of a rule list over the rule-editor model, with
// its two tabs (names and author, expression), the field access of the
// rule's kind, an expression editor with a line-number gutter, marks on the
// lines changed and syntax highlighting, the OK checks (empty or
// uncompilable expressions are refused with NoRegExprDlg), the clipboard
// guard for copied sites and the links it opens (the syntax help, the
// manager's guide, the author's mail and web site). Nothing reaches the
// list before OK passes. Main thread; modal.

#include <QDialog>
#include <QPlainTextEdit>

#include <functional>
#include <set>

#include "config/RuleEditorModel.h"
#include "platform/UrlOpener.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace skimbolt {
class TVORXClipBoardManager;
}

namespace skimbolt::gui {

// A monospaced editor with a gutter of line numbers and marks on the lines
// edited since it was filled.
class TExpressionEdit final : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit TExpressionEdit(QWidget *parent = nullptr);
  // Replaces the text and forgets the marks.
  void Load(const QString &text);
  const std::set<int> &ModifiedLines() const { return modified_; }
  int GutterWidth() const;
  void PaintGutter(QPaintEvent *event);

 protected:
  void resizeEvent(QResizeEvent *event) override;

 private:
  QWidget *gutter_;
  std::set<int> modified_;
  bool loading_ = false;
};

// Sets the clipboard's copied sites aside while an editor is open, so that
// they cannot be pasted into an expression, and puts them back afterwards.
struct TClipboardGuard {
  std::function<void()> Hold;
  std::function<void()> Restore;
};

// The guard of the session's clipboard: the copied sites held by the
// session's clipboard manager, which must outlive the editors.
TClipboardGuard SessionClipboardGuard(TVORXClipBoardManager &clipboard);

// What the rule windows reach outside themselves.
struct TRuleWindowServices {
  TClipboardGuard Guard;
  // Where links go; null: the desktop's opener. Not owned.
  IUrlOpener *Opener = nullptr;
};

class TRuleEditorDialog final : public QDialog {
  Q_OBJECT
 public:
  TRuleEditorDialog(QWidget *parent, TManagedRegEx &list, std::size_t index, int language,
                    TRuleWindowServices services = {});
  ~TRuleEditorDialog() override;

  TRuleEditorModel &Model() { return model_; }
  TExpressionEdit *ExpressionEditor() const { return expression_; }
  QLineEdit *NameField() const { return name_; }

  // OK: the checks, then the rule is written back and the dialog accepted.
  void TryAccept();

 private:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void UpdateCaption();
  void UpdateTools();
  void OpenLink(const std::string &address);

  TRuleEditorModel model_;
  TRuleWindowServices services_;
  QTabWidget *tabs_ = nullptr;
  QLineEdit *name_ = nullptr;
  QPlainTextEdit *description_ = nullptr;
  QLineEdit *author_ = nullptr, *email_ = nullptr, *web_ = nullptr;
  QToolButton *mailButton_ = nullptr, *webButton_ = nullptr;
  QCheckBox *enabled_ = nullptr;
  TExpressionEdit *expression_ = nullptr;
  QAction *cut_ = nullptr, *copy_ = nullptr, *paste_ = nullptr, *undo_ = nullptr, *redo_ = nullptr, *help_ = nullptr;
  QLabel *hint_ = nullptr;
  QLabel *kindPicture_ = nullptr;
};

}  // namespace skimbolt::gui
