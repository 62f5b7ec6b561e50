/*
 * Shows one rule list in a modal dialog and edits it through a TRuleManagerModel. A new model is
 * built over list_ and options_ for every operation. Each command asks the model to change the
 * list and then calls Rebuild. Rebuild refills the tree in model row order and restores the
 * selection by row index. UpdateStates then enables the shared actions from the model's states for
 * that selection. The toolbar, the window shortcuts and the context menu all use the same QAction
 * objects, so one enable call covers all three. New and Duplicate go on into ModifyRule, which
 * opens the rule editor.
 */
#include "RuleManager.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "AlertRule.h"
#include "GuiText.h"
#include "RuleEditor.h"
#include "TaskDialog.h"
#include "catalog/MessageCatalog.h"
#include "config/Options.h"
#include "config/RuleManagerModel.h"

namespace skimbolt::gui {

namespace {

// Text ids passed to Label and DialogText. The header labels follow kColumns in order, so column i
// of every row is under the i-th label.
constexpr int kCaptionPrefix = 308, kManagementTitle = 309;
constexpr int kColumns[] = {301, 302, 303};
constexpr int kDeleteInstruction = 5056, kDeleteContent = 5057, kDoNotAskAgain = 63;

// Gives each image kind a standard style icon. Disabled falls through to the cancel icon.
QIcon RuleIcon(const QStyle *style, TRuleImage image) {
  switch (image) {
    case TRuleImage::System: return style->standardIcon(QStyle::SP_ComputerIcon);
    case TRuleImage::Generic: return style->standardIcon(QStyle::SP_FileDialogListView);
    case TRuleImage::User: return style->standardIcon(QStyle::SP_FileIcon);
    case TRuleImage::Community: return style->standardIcon(QStyle::SP_DriveNetIcon);
    case TRuleImage::Disabled: break;
  }
  return style->standardIcon(QStyle::SP_DialogCancelButton);
}

}  // namespace

// The guard is moved in once and passed on to each rule editor opened from this window.
TRuleManagerDialog::TRuleManagerDialog(QWidget *parent, TManagedRegEx &list, TOptions &options,
                                       const QString &commandCaption, TClipboardGuard guard)
    : QDialog(parent), list_(list), options_(options), guard_(std::move(guard)) {
  setObjectName(QStringLiteral("RegExForm"));
  setWindowTitle(Label(kCaptionPrefix) + AccessibleText(commandCaption));
  auto *root = new QVBoxLayout(this);
  auto *tools = new QToolBar(this);
  tools->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  // Each action goes on the toolbar and is also added to the dialog with WindowShortcut context,
  // so its key works wherever the focus sits in this window. Its object name is what Command()
  // searches for.
  auto command = [&](const char *name, int caption, int tip, const QKeySequence &key, QStyle::StandardPixmap icon) {
    QAction *a = tools->addAction(style()->standardIcon(icon), Caption(caption));
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(Label(tip));
    a->setShortcut(key);
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
    return a;
  };
  new_ = command("NewRule", 307, 317, QKeySequence(Qt::Key_Insert), QStyle::SP_FileDialogNewFolder);
  modify_ = command("ModifyRule", 305, 315, QKeySequence(Qt::CTRL | Qt::Key_Insert), QStyle::SP_FileDialogDetailedView);
  delete_ = command("DeleteRule", 304, 314, QKeySequence(Qt::Key_Delete), QStyle::SP_TrashIcon);
  duplicate_ = command("CopyRule", 306, 316, QKeySequence(Qt::CTRL | Qt::Key_D), QStyle::SP_FileLinkIcon);
  tools->addSeparator();
  up_ = command("UpRule", 311, 318, QKeySequence(Qt::CTRL | Qt::Key_Q), QStyle::SP_ArrowUp);
  down_ = command("DownRule", 312, 319, QKeySequence(Qt::CTRL | Qt::Key_W), QStyle::SP_ArrowDown);
  // The toggle has no key. Triggering it flips the check, but ToggleRule's Rebuild runs
  // UpdateStates, which sets the check and caption back from the model.
  toggle_ = command("ActivateRule", 313, 320, QKeySequence(), QStyle::SP_DialogApplyButton);
  toggle_->setCheckable(true);
  connect(new_, &QAction::triggered, this, &TRuleManagerDialog::NewRule);
  connect(modify_, &QAction::triggered, this, &TRuleManagerDialog::ModifyRule);
  connect(delete_, &QAction::triggered, this, &TRuleManagerDialog::DeleteRule);
  connect(duplicate_, &QAction::triggered, this, &TRuleManagerDialog::DuplicateRule);
  connect(up_, &QAction::triggered, this, &TRuleManagerDialog::UpRule);
  connect(down_, &QAction::triggered, this, &TRuleManagerDialog::DownRule);
  connect(toggle_, &QAction::triggered, this, &TRuleManagerDialog::ToggleRule);
  root->addWidget(tools);

  view_ = new QTreeWidget(this);
  view_->setObjectName(QStringLiteral("RuleView"));
  view_->setRootIsDecorated(false);
  view_->setSelectionMode(QAbstractItemView::SingleSelection);
  view_->setAccessibleName(AccessibleText(windowTitle()));
  QStringList headers;
  for (int id : kColumns) headers << Label(id);
  view_->setHeaderLabels(headers);
  view_->setColumnWidth(0, 200);
  view_->setColumnWidth(1, 200);
  view_->setContextMenuPolicy(Qt::CustomContextMenu);
  // UpdateStates runs first so the menu's enabled items match the row under the current selection.
  // The toggle is not in this menu.
  connect(view_, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint &at) {
    UpdateStates();
    QMenu menu(this);
    menu.addAction(new_);
    menu.addSeparator();
    menu.addActions({modify_, delete_, duplicate_});
    menu.addSeparator();
    menu.addActions({up_, down_});
    menu.exec(view_->viewport()->mapToGlobal(at));
  });
  connect(view_, &QTreeWidget::itemSelectionChanged, this, &TRuleManagerDialog::UpdateStates);
  // ModifyRule reads the current selection, not the clicked item.
  connect(view_, &QTreeWidget::itemDoubleClicked, this, [this] { ModifyRule(); });
  root->addWidget(view_, 1);
  // The first Rebuild finds nothing selected, so no row is selected until the user picks one.
  Rebuild();
  resize(794, 518);
}

// Finds an action by the object name set in the constructor, such as "DeleteRule". Any other name
// gives null.
QAction *TRuleManagerDialog::Command(const char *name) const {
  return findChild<QAction *>(QString::fromLatin1(name));
}

std::optional<std::size_t> TRuleManagerDialog::Selected() const {
  const QList<QTreeWidgetItem *> items = view_->selectedItems();
  if (items.isEmpty()) return std::nullopt;
  // The view allows single selection only, so the first selected item is the one. Its top-level
  // index is its model row.
  return static_cast<std::size_t>(view_->indexOfTopLevelItem(items.front()));
}

void TRuleManagerDialog::Select(std::size_t index) {
  // An index past the last row gives no item, so nothing is selected, but the states are still
  // refreshed.
  if (QTreeWidgetItem *item = view_->topLevelItem(static_cast<int>(index))) {
    view_->setCurrentItem(item);
    item->setSelected(true);
  }
  UpdateStates();
}

void TRuleManagerDialog::Rebuild() {
  // Read before clear(), which drops the selection.
  const std::optional<std::size_t> selected = Selected();
  const TRuleManagerModel model(list_, options_, CurrentLanguage());
  view_->clear();
  for (std::size_t i = 0; i < model.RowCount(); ++i) {
    const TRuleViewRow row = model.Row(i);
    // Parenting the item to view_ appends it as a top-level row, so tree row i is model row i.
    auto *item = new QTreeWidgetItem(view_, {ToQ(row.Caption), ToQ(row.Expression), ToQ(row.Description)});
    item->setIcon(0, RuleIcon(style(), row.Image));
  }
  // Example: five rows with row 4 selected, and the list now has four. Since 4 is not below 4,
  // nothing is reselected.
  if (selected && *selected < model.RowCount()) Select(*selected);
  UpdateStates();
}

void TRuleManagerDialog::UpdateStates() {
  const TRuleManagerModel model(list_, options_, CurrentLanguage());
  const TRuleCommandStates s = model.States(Selected());
  new_->setEnabled(s.New);
  modify_->setEnabled(s.Modify);
  delete_->setEnabled(s.Delete);
  duplicate_->setEnabled(s.Duplicate);
  up_->setEnabled(s.Up);
  down_->setEnabled(s.Down);
  toggle_->setEnabled(s.Toggle);
  toggle_->setChecked(s.TogglePressed);
  // The toggle's caption and tip ids come from the model, so its words follow the selected rule's
  // state.
  toggle_->setText(Caption(s.ToggleCaptionId));
  toggle_->setToolTip(Label(s.ToggleTipId));
}

void TRuleManagerDialog::NewRule() {
  TRuleManagerModel model(list_, options_, CurrentLanguage());
  // The model adds the rule and returns its row. After the rebuild that row is selected and the
  // editor opens on it at once.
  const std::size_t index = model.NewRule();
  Rebuild();
  Select(index);
  ModifyRule();
}

void TRuleManagerDialog::ModifyRule() {
  const std::optional<std::size_t> selected = Selected();
  if (!selected) return;
  TRuleEditorDialog editor(this, list_, *selected, CurrentLanguage(), guard_);
  // The editor changes list_ at that row itself. The view is rebuilt only when the edit is
  // accepted.
  if (editor.exec() == QDialog::Accepted) Rebuild();
}

void TRuleManagerDialog::DeleteRule() {
  const std::optional<std::size_t> selected = Selected();
  // DeleteRule is public and can be called without the action, so the enablement set by
  // UpdateStates is checked again here.
  if (!selected || !delete_->isEnabled()) return;
  TRuleManagerModel model(list_, options_, CurrentLanguage());
  TTaskDialog dialog(this);
  dialog.setObjectName(QStringLiteral("DeleteRuleConfirmDlg"));
  dialog.SetTitle(Label(kManagementTitle));
  dialog.SetInstruction(DialogText(kDeleteInstruction));
  dialog.SetContent(DialogText(kDeleteContent));
  dialog.SetIcon(TTaskIcon::Question);
  dialog.SetButtons({kTaskYes, kTaskNo});
  // With the alert option off, ShowAlert returns kTaskYes without asking. With OnYesOnly, only a
  // Yes stores the "do not ask again" box.
  if (ShowAlert(options_, "AlertOnRuleDeletion", dialog, kDoNotAskAgain, kTaskYes, TAlertStore::OnYesOnly) != kTaskYes)
    return;
  if (!model.Delete(*selected)) return;
  // Clearing first stops Rebuild from reselecting the old index. The selection is set explicitly
  // below.
  view_->clearSelection();
  Rebuild();
  // Example: three rows, delete row 2, so two rows are left. min(2, 1) selects row 1, the new last
  // row. Deleting row 0 instead selects row 0, the rule that moved up.
  if (model.RowCount() > 0) Select(std::min(*selected, model.RowCount() - 1));
}

void TRuleManagerDialog::DuplicateRule() {
  const std::optional<std::size_t> selected = Selected();
  if (!selected) return;
  TRuleManagerModel model(list_, options_, CurrentLanguage());
  // Gives the copy's row, or nullopt when nothing was copied. The editor then opens on the copy.
  const std::optional<std::size_t> index = model.Duplicate(*selected);
  if (!index) return;
  Rebuild();
  Select(*index);
  ModifyRule();
}

void TRuleManagerDialog::UpRule() {
  const std::optional<std::size_t> selected = Selected();
  if (!selected) return;
  TRuleManagerModel model(list_, options_, CurrentLanguage());
  // Up and Down give the rule's new row, or nothing when it cannot move. The selection follows the
  // moved rule.
  if (const auto index = model.Up(*selected)) {
    Rebuild();
    Select(*index);
  }
}

void TRuleManagerDialog::DownRule() {
  const std::optional<std::size_t> selected = Selected();
  if (!selected) return;
  TRuleManagerModel model(list_, options_, CurrentLanguage());
  if (const auto index = model.Down(*selected)) {
    Rebuild();
    Select(*index);
  }
}

void TRuleManagerDialog::ToggleRule() {
  const std::optional<std::size_t> selected = Selected();
  if (!selected) return;
  TRuleManagerModel model(list_, options_, CurrentLanguage());
  // Rebuild restores the same row and refreshes the toggle's check and caption.
  model.Toggle(*selected);
  Rebuild();
}

void ShowRuleManager(QWidget *parent, TManagedRegEx &list, TOptions &options, const QString &commandCaption,
                     TClipboardGuard guard) {
  // exec() blocks until the window closes. The dialog lives only for this call.
  TRuleManagerDialog dialog(parent, list, options, commandCaption, std::move(guard));
  dialog.exec();
}

}  // namespace skimbolt::gui
