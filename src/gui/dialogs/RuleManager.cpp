/*
 * Lists the rules of a rule list in a manager window and runs its commands. Each command builds a
 * short-lived TRuleManagerModel over the shared list and options and makes one change. Rebuild
 * then reloads the table model and restores the selection, and UpdateStates asks a fresh model
 * which commands apply to the selected row. The report tree and the list view share one table
 * model and one selection model, so Selected reads the same row whichever view is showing. Editing
 * opens TRuleEditorDialog modally with the window's services, and the rows are rebuilt only when
 * it is accepted.
 */
#include "dialogs/RuleManager.h"

#include <QAction>
#include <QActionGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

#include "adapters/AlertRule.h"
#include "adapters/DesktopUrlOpener.h"
#include "catalog/MakerPages.h"
#include "catalog/MessageCatalog.h"
#include "catalog/MessageIds.h"
#include "config/Options.h"
#include "config/RuleManagerModel.h"
#include "dialogs/RuleEditor.h"
#include "dialogs/TaskDialog.h"
#include "language/GuiText.h"
#include "models/RuleTableModel.h"
#include "session/SessionOperations.h"
#include "widgets/Icons.h"
#include "widgets/TabChain.h"
#include "window/ActionTable.h"
#include "window/SessionCommands.h"

namespace skimbolt::gui {

namespace {

// The captions of the style buttons, shared with the main window's.
constexpr int kStyleCaptions[4] = {msg::Icons, msg::SmallIcons, msg::List, msg::Details};
// The caption, glyph and name arrays are indexed by the integer value of TRuleViewStyle, both in
// the style button loop and in SetViewStyle, so they must stay in the enum's order.
constexpr TAction kStyleGlyphs[4] = {TAction::ViewStyleIcon, TAction::ViewStyleSmallIcon, TAction::ViewStyleList,
                                     TAction::ViewStyleReport};
constexpr const char *kStyleNames[4] = {"ViewStyleIcon", "ViewStyleSmallIcon", "ViewStyleList", "ViewStyleReport"};
// The name links opened from the window carry.
constexpr char kComponent[] = "RegExForm";

// The window lives for the whole run: the style chosen last.
TRuleViewStyle &RunViewStyle() {
  // Initialised once, to Report; SetViewStyle writes every later choice back here, so a new window
  // opens in the style chosen last.
  static TRuleViewStyle style = TRuleViewStyle::Report;
  return style;
}

}  // namespace

TRuleManagerDialog::TRuleManagerDialog(QWidget *parent, TManagedRegEx &list, TOptions &options,
                                       const QString &commandCaption, TRuleWindowServices services)
    : QDialog(parent), list_(list), options_(options), services_(std::move(services)) {
  setObjectName(QStringLiteral("RegExForm"));
  if (!services_.Opener) services_.Opener = &DesktopUrlOpener();
  setWindowTitle(Label(msg::RegularExpressionManager) + AccessibleText(commandCaption));
  // Read once per window. It decides the form of the screen tips and whether tool button tooltips
  // are suppressed.
  hintMode_ = options_.GetInt("HintMode");
  auto *root = new QVBoxLayout(this);

  // The two command groups: large buttons for the management, small ones for the quick edits.
  auto *groups = new QHBoxLayout;
  // A large group gets a horizontal toolbar with 32-pixel icons and the text under them. A small
  // group gets a vertical toolbar with 16-pixel icons and the text beside them.
  auto group = [&](int title, const char *name, bool large) {
    auto *box = new QGroupBox(Label(title), this);
    box->setObjectName(QString::fromLatin1(name));
    box->setAlignment(Qt::AlignHCenter);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *tools = new QToolBar(box);
    tools->setToolButtonStyle(large ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon);
    tools->setIconSize(large ? QSize(32, 32) : QSize(16, 16));
    if (!large) tools->setOrientation(Qt::Vertical);
    layout->addWidget(tools);
    groups->addWidget(box);
    return tools;
  };
  QToolBar *management = group(msg::RulesManagement, "RulesManagementGroup", true);
  QToolBar *quick = group(msg::QuickEdit, "QuickEditGroup", false);
  groups->addStretch(1);
  root->addLayout(groups);
  // Each action is also added to the dialog with window scope, so its key works anywhere in the
  // window. For example, Insert runs NewRule even while a style button has focus.
  auto command = [&](QToolBar *tools, const char *name, int caption, int tip, const QKeySequence &key,
                     QStyle::StandardPixmap icon) {
    QAction *a = tools->addAction(style()->standardIcon(icon), Caption(caption));
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(ScreenTip(hintMode_, a->text(), Label(tip)));
    a->setShortcut(key);
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
    if (QWidget *button = tools->widgetForAction(a)) button->setAccessibleName(AccessibleText(a->text()));
    return a;
  };
  new_ = command(management, "NewRule", msg::AddRule, msg::CreatesNewEmptyRule, QKeySequence(Qt::Key_Insert),
                 QStyle::SP_FileDialogNewFolder);
  modify_ = command(management, "ModifyRule", msg::EditRule, msg::AllowsEditPropertiesRule,
                    QKeySequence(Qt::CTRL | Qt::Key_Insert), QStyle::SP_FileDialogDetailedView);
  delete_ = command(management, "DeleteRule", msg::DeleteRule, msg::RemovesSelectedRulePermanently,
                    QKeySequence(Qt::Key_Delete), QStyle::SP_TrashIcon);
  duplicate_ = command(management, "CopyRule", msg::DuplicateRule, msg::CreatesNewRuleBased,
                       QKeySequence(Qt::CTRL | Qt::Key_D), QStyle::SP_FileLinkIcon);
  up_ = command(quick, "UpRule", msg::Up, msg::GivesRuleHigherPriority, QKeySequence(Qt::CTRL | Qt::Key_Q),
                QStyle::SP_ArrowUp);
  down_ = command(quick, "DownRule", msg::Down, msg::GivesRuleLowerPriority, QKeySequence(Qt::CTRL | Qt::Key_W),
                  QStyle::SP_ArrowDown);
  // The toggle has no key. UpdateStates sets its checked state, caption and tip for the selected
  // row.
  toggle_ = command(quick, "ActivateRule", msg::EnableRule, msg::RuleCurrentlyInactiveEnable, QKeySequence(),
                    QStyle::SP_DialogApplyButton);
  toggle_->setCheckable(true);
  connect(new_, &QAction::triggered, this, &TRuleManagerDialog::NewRule);
  connect(modify_, &QAction::triggered, this, &TRuleManagerDialog::ModifyRule);
  connect(delete_, &QAction::triggered, this, &TRuleManagerDialog::DeleteRule);
  connect(duplicate_, &QAction::triggered, this, &TRuleManagerDialog::DuplicateRule);
  connect(up_, &QAction::triggered, this, &TRuleManagerDialog::UpRule);
  connect(down_, &QAction::triggered, this, &TRuleManagerDialog::DownRule);
  connect(toggle_, &QAction::triggered, this, &TRuleManagerDialog::ToggleRule);

  // The rule view: the report and the icon styles over one model and one selection.
  rows_ = new TRuleTableModel(list_, options_, CurrentLanguage(), this);
  views_ = new QStackedWidget(this);
  report_ = new QTreeView(views_);
  report_->setObjectName(QStringLiteral("RuleView"));
  report_->setModel(rows_);
  report_->setRootIsDecorated(false);
  report_->setUniformRowHeights(true);
  report_->setItemsExpandable(false);
  report_->setAllColumnsShowFocus(true);
  report_->header()->setStretchLastSection(true);
  report_->header()->resizeSection(0, 200);
  report_->header()->resizeSection(1, 200);
  icons_ = new QListView(views_);
  icons_->setObjectName(QStringLiteral("RuleIconView"));
  icons_->setModel(rows_);
  // Sharing the report's selection model keeps the selected row when the view style changes.
  icons_->setSelectionModel(report_->selectionModel());
  icons_->setResizeMode(QListView::Adjust);
  icons_->setMovement(QListView::Static);
  // Both views get single row selection with no in-place editing. The event filter is what turns
  // Enter into ModifyRule.
  for (QAbstractItemView *view : std::initializer_list<QAbstractItemView *>{report_, icons_}) {
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAccessibleName(AccessibleText(windowTitle()));
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    view->installEventFilter(this);
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, view](const QPoint &at) { ShowContextMenu(view, at); });
    // A double-click on empty space gives an invalid index and is ignored.
    connect(view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
      if (index.isValid()) ModifyRule();
    });
    views_->addWidget(view);
  }
  // Only the report's selection model is connected, because it is the one both views use.
  connect(report_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TRuleManagerDialog::UpdateStates);
  root->addWidget(views_, 1);

  // The status bar: the four style buttons and the guide.
  auto *bar = new QStatusBar(this);
  bar->setObjectName(QStringLiteral("RuleStatusBar"));
  bar->setSizeGripEnabled(false);
  styles_ = new QActionGroup(this);
  styles_->setExclusive(true);
  auto *styleButtons = new QWidget(bar);
  auto *styleLayout = new QHBoxLayout(styleButtons);
  styleLayout->setContentsMargins(0, 0, 0, 0);
  styleLayout->setSpacing(0);
  // Action i sets style i. The group is exclusive, so exactly one style button shows as checked.
  for (int i = 0; i < 4; ++i) {
    auto *a = new QAction(ActionIcon(kStyleGlyphs[i]), Caption(kStyleCaptions[i]), styles_);
    a->setObjectName(QString::fromLatin1(kStyleNames[i]));
    a->setCheckable(true);
    a->setToolTip(ScreenTip(hintMode_, a->text(), {}));
    connect(a, &QAction::triggered, this, [this, i] { SetViewStyle(static_cast<TRuleViewStyle>(i)); });
    auto *b = new QToolButton(styleButtons);
    b->setDefaultAction(a);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::StrongFocus);
    b->setAccessibleName(AccessibleText(a->text()));
    styleLayout->addWidget(b);
  }
  auto *guide = new QToolButton(bar);
  guide->setObjectName(QStringLiteral("GuideButton"));
  auto *guideAction = new QAction(style()->standardIcon(QStyle::SP_DialogHelpButton), Caption(msg::OnlineHelp), this);
  guideAction->setObjectName(QStringLiteral("Guide"));
  guideAction->setShortcut(QKeySequence(Qt::Key_F1));
  guideAction->setShortcutContext(Qt::WindowShortcut);
  guideAction->setToolTip(ScreenTip(hintMode_, guideAction->text(), {}));
  addAction(guideAction);
  connect(guideAction, &QAction::triggered, this, &TRuleManagerDialog::OpenGuide);
  guide->setDefaultAction(guideAction);
  guide->setAutoRaise(true);
  guide->setFocusPolicy(Qt::StrongFocus);
  guide->setAccessibleName(AccessibleText(guideAction->text()));
  bar->addPermanentWidget(styleButtons);
  bar->addPermanentWidget(guide);
  root->addWidget(bar);

  // Tab order: the view, the style buttons, the guide.
  QList<QWidget *> order{report_, icons_};
  for (QToolButton *b : styleButtons->findChildren<QToolButton *>()) order << b;
  order << guide;
  SetTabChain(order);

  // Without screen tips the buttons show none (Qt would fall back to their captions).
  if (hintMode_ != 0 && hintMode_ != 1)
    for (QToolButton *b : findChildren<QToolButton *>()) b->installEventFilter(this);

  // Opens in the style chosen last, and then sets the command states for the empty selection.
  SetViewStyle(RunViewStyle());
  UpdateStates();
  resize(794, 518);
}

// Report shows the tree; the other three styles reuse the single list view.
QAbstractItemView *TRuleManagerDialog::CurrentView() const {
  return style_ == TRuleViewStyle::Report ? static_cast<QAbstractItemView *>(report_) : icons_;
}

// Repainting is switched off while the list view is reconfigured, so no half-set layout is drawn.
// Icon uses 32-pixel icons on a 200 by 64 grid with word wrap. SmallIcon uses 16-pixel icons on a
// 220 by 24 grid. List clears the grid and flows top to bottom in wrapped columns.
void TRuleManagerDialog::SetViewStyle(TRuleViewStyle style) {
  style_ = style;
  RunViewStyle() = style;
  setUpdatesEnabled(false);
  switch (style) {
    case TRuleViewStyle::Report:
      views_->setCurrentWidget(report_);
      break;
    case TRuleViewStyle::Icon:
      icons_->setViewMode(QListView::IconMode);
      icons_->setIconSize(QSize(32, 32));
      icons_->setGridSize(QSize(200, 64));
      icons_->setFlow(QListView::LeftToRight);
      icons_->setWrapping(true);
      icons_->setWordWrap(true);
      views_->setCurrentWidget(icons_);
      break;
    case TRuleViewStyle::SmallIcon:
      icons_->setViewMode(QListView::IconMode);
      icons_->setIconSize(QSize(16, 16));
      icons_->setGridSize(QSize(220, 24));
      icons_->setFlow(QListView::LeftToRight);
      icons_->setWrapping(true);
      icons_->setWordWrap(false);
      views_->setCurrentWidget(icons_);
      break;
    case TRuleViewStyle::List:
      icons_->setViewMode(QListView::ListMode);
      icons_->setIconSize(QSize(16, 16));
      icons_->setGridSize(QSize());
      icons_->setFlow(QListView::TopToBottom);
      icons_->setWrapping(true);
      icons_->setWordWrap(false);
      views_->setCurrentWidget(icons_);
      break;
  }
  // IconMode turns free movement on: the rows keep their list order here.
  icons_->setMovement(QListView::Static);
  setUpdatesEnabled(true);
  // The exclusive group unchecks the other style actions. This line matters when the style is set
  // from code rather than by a click.
  styles_->actions().at(static_cast<int>(style))->setChecked(true);
  // Brings the selected row into sight in the view that has just been shown.
  if (const std::optional<std::size_t> selected = Selected())
    CurrentView()->scrollTo(rows_->index(static_cast<int>(*selected), 0));
}

// Looks an action up by its object name, for example "NewRule" for new_, and returns null when no
// action has that name.
QAction *TRuleManagerDialog::Command(const char *name) const {
  return findChild<QAction *>(QString::fromLatin1(name));
}

// With SelectRows, every column of the selected row is in the list, so the first index is enough
// to give the row. With SingleSelection there is at most one row.
std::optional<std::size_t> TRuleManagerDialog::Selected() const {
  const QModelIndexList indexes = report_->selectionModel()->selectedIndexes();
  if (indexes.isEmpty()) return std::nullopt;
  return static_cast<std::size_t>(indexes.front().row());
}

// An index past the last row changes nothing, and the command states are refreshed anyway.
// ClearAndSelect with Rows makes the row current and selects it whole.
void TRuleManagerDialog::Select(std::size_t index) {
  if (index < static_cast<std::size_t>(rows_->rowCount())) {
    const QModelIndex at = rows_->index(static_cast<int>(index), 0);
    report_->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    CurrentView()->scrollTo(at);
  }
  UpdateStates();
}

// Enter or Return with no modifier is consumed even when Modify is disabled, so the view never
// receives it; Shift+Enter passes through.
bool TRuleManagerDialog::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::ToolTip && qobject_cast<QToolButton *>(watched)) return true;
  // Enter on a row edits it, as a double-click does.
  if ((watched == report_ || watched == icons_) && event->type() == QEvent::KeyPress) {
    const auto *key = static_cast<QKeyEvent *>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
      if (modify_->isEnabled()) ModifyRule();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// States are refreshed before the menu opens. The menu holds every command except the toggle.
void TRuleManagerDialog::ShowContextMenu(QAbstractItemView *view, const QPoint &at) {
  UpdateStates();
  QMenu menu(this);
  menu.setObjectName(QStringLiteral("RuleMenu"));
  menu.addAction(new_);
  menu.addSeparator();
  menu.addActions({modify_, delete_, duplicate_});
  menu.addSeparator();
  menu.addActions({up_, down_});
  menu.exec(view->viewport()->mapToGlobal(at));
}

// The selection is remembered by row number, so after a reload the same position is selected again
// if that row still exists. Select already refreshes the states; the last call covers the case
// where nothing is reselected.
void TRuleManagerDialog::Rebuild() {
  const std::optional<std::size_t> selected = Selected();
  rows_->Reload();
  if (selected && *selected < static_cast<std::size_t>(rows_->rowCount())) Select(*selected);
  UpdateStates();
}

// A fresh model answers for the current selection. The toggle's caption and tip ids come from it,
// so the button's text follows the selected rule's state.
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
  toggle_->setText(Caption(s.ToggleCaptionId));
  toggle_->setToolTip(ScreenTip(hintMode_, toggle_->text(), Label(s.ToggleTipId)));
}

// The model creates the rule and returns its index. The rows are rebuilt, the new rule is
// selected, and the editor opens on it straight away.
void TRuleManagerDialog::NewRule() {
  TRuleManagerModel model(list_, options_, CurrentLanguage());
  const std::size_t index = model.NewRule();
  Rebuild();
  Select(index);
  ModifyRule();
}

void TRuleManagerDialog::ModifyRule() {
  const std::optional<std::size_t> selected = Selected();
  if (!selected) return;
  TRuleEditorDialog editor(this, list_, *selected, CurrentLanguage(), services_);
  if (editor.exec() == QDialog::Accepted) Rebuild();
}

// Nothing happens unless a row is selected and Delete is enabled. The rule is removed only when
// ShowAlert returns Yes. The selection is cleared before Rebuild so that the old row number is not
// reselected. Then the same position is selected, clamped to the end: deleting index 4 of 5 rows
// selects index 3, and deleting index 1 selects the rule that followed it.
void TRuleManagerDialog::DeleteRule() {
  const std::optional<std::size_t> selected = Selected();
  if (!selected || !delete_->isEnabled()) return;
  TRuleManagerModel model(list_, options_, CurrentLanguage());
  TTaskDialog dialog(this);
  dialog.setObjectName(QStringLiteral("DeleteRuleConfirmDlg"));
  dialog.SetTitle(Label(msg::RulesManagement));
  dialog.SetInstruction(DialogText(msg::RuleDeletion));
  dialog.SetContent(DialogText(msg::RuleDeleteContent));
  dialog.SetIcon(TTaskIcon::Question);
  dialog.SetButtons({kTaskYes, kTaskNo});
  if (ShowAlert(options_, "AlertOnRuleDeletion", dialog, msg::DoNotAskNext, kTaskYes, TAlertStore::OnYesOnly) !=
      kTaskYes)
    return;
  if (!model.Delete(*selected)) return;
  report_->selectionModel()->clearSelection();
  Rebuild();
  if (model.RowCount() > 0) Select(std::min(*selected, model.RowCount() - 1));
}

// An empty result from Duplicate means no copy was made and nothing else happens. Otherwise the
// copy is selected and opened in the editor.
void TRuleManagerDialog::DuplicateRule() {
  const std::optional<std::size_t> selected = Selected();
  if (!selected) return;
  TRuleManagerModel model(list_, options_, CurrentLanguage());
  const std::optional<std::size_t> index = model.Duplicate(*selected);
  if (!index) return;
  Rebuild();
  Select(*index);
  ModifyRule();
}

// The model returns the rule's new index after the move, or nothing if it did not move; only a
// move rebuilds and reselects.
void TRuleManagerDialog::UpRule() {
  const std::optional<std::size_t> selected = Selected();
  if (!selected) return;
  TRuleManagerModel model(list_, options_, CurrentLanguage());
  if (const auto index = model.Up(*selected)) {
    Rebuild();
    Select(*index);
  }
}

// Works like UpRule in the other direction.
void TRuleManagerDialog::DownRule() {
  const std::optional<std::size_t> selected = Selected();
  if (!selected) return;
  TRuleManagerModel model(list_, options_, CurrentLanguage());
  if (const auto index = model.Down(*selected)) {
    Rebuild();
    Select(*index);
  }
}

// Rebuild keeps the same row selected, which refreshes the toggle's caption and checked state.
void TRuleManagerDialog::ToggleRule() {
  const std::optional<std::size_t> selected = Selected();
  if (!selected) return;
  TRuleManagerModel model(list_, options_, CurrentLanguage());
  model.Toggle(*selected);
  Rebuild();
}

// Uses the same guide address as the editor's guide button, but tagged with this window's
// component name.
void TRuleManagerDialog::OpenGuide() {
  services_.Opener->OpenUrl(DecorateLink(GetCatalogText(msg::RuleGuidePageAddress), kComponent));
}

// Only the guard is set. Opener stays null, so each window falls back to the desktop opener.
TRuleWindowServices SessionRuleServices(TSessionCommands &session) {
  TRuleWindowServices services;
  services.Guard = SessionClipboardGuard(session.Operations().ClipboardManager());
  return services;
}

// The window is modal and lives on the stack; it is destroyed as soon as exec returns.
void ShowRuleManager(QWidget *parent, TManagedRegEx &list, TOptions &options, const QString &commandCaption,
                     TRuleWindowServices services) {
  TRuleManagerDialog dialog(parent, list, options, commandCaption, std::move(services));
  dialog.exec();
}

}  // namespace skimbolt::gui
