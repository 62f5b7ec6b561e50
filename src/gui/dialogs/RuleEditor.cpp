/*
 * Builds the rule editor window and the expression memo it uses. The constructor lays out two tabs
 * and fills the fields from the model's working copy before wiring any change signals. It then
 * applies the field access of the rule's kind and connects each field to a model setter, so the
 * model follows every edit as it is typed; the expression text reaches the model only in
 * TryAccept. TExpressionEdit owns a gutter child that calls back into PaintGutter, and a
 * highlighter attached to its document colours each line. The clipboard guard's Hold runs in the
 * dialog's constructor and Restore in its destructor, so the two bracket the editor's whole life.
 */
#include "dialogs/RuleEditor.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QStyle>
#include <QSyntaxHighlighter>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include "adapters/DesktopUrlOpener.h"
#include "catalog/MakerPages.h"
#include "catalog/MessageCatalog.h"
#include "catalog/MessageIds.h"
#include "config/RuleAuthorLinks.h"
#include "config/RuleManagerModel.h"
#include "dialogs/TaskDialog.h"
#include "language/GuiText.h"
#include "models/RuleTableModel.h"
#include "session/VORXClipBoardManager.h"
#include "widgets/TabChain.h"

namespace skimbolt::gui {

namespace {

// The name links opened from the editor carry.
constexpr char kComponent[] = "RegExEditor";
// The modifier group's syntax, shown when "(?" is typed.
constexpr char kModifierHint[] = "(?[[-]i][[-]m][[-]s][[-]x][[-]r])";

// The token classes of the expression syntax.
class TExpressionHighlighter final : public QSyntaxHighlighter {
 public:
  // Each rule pairs a pattern with the format it paints, and highlightBlock applies the rules in
  // this order.
  explicit TExpressionHighlighter(QTextDocument *document) : QSyntaxHighlighter(document) {
    // The colour is parsed by QColor from a "#RRGGBB" string and the style flags default to off,
    // so format("#7552BB") gives plain, upright, non-underlined text.
    auto format = [](const char *colour, bool bold = false, bool italic = false, bool underline = false) {
      QTextCharFormat f;
      f.setForeground(QColor(QLatin1String(colour)));
      f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
      f.setFontItalic(italic);
      f.setFontUnderline(underline);
      return f;
    };
    // Later rules win over earlier ones.
    rules_ = {
        {QRegularExpression(QStringLiteral("[0-9]")), format("#0099FF", true)},
        {QRegularExpression(QStringLiteral("[ ()]")), format("#15428B", true)},
        {QRegularExpression(QStringLiteral("[?+*]")), format("#7552BB")},
        {QRegularExpression(QStringLiteral("\\{[^}]*\\}")), format("#7552BB", false, false, true)},
        {QRegularExpression(QStringLiteral("\\$|\\.|\\\\A|\\\\Z|\\^")), format("#BB22EE", true)},
        {QRegularExpression(QStringLiteral("\\|")), format("#FFC176", true)},
        {QRegularExpression(QStringLiteral("\\[[^\\]]*\\]")), format("#3F5DFF")},
        {QRegularExpression(QStringLiteral("\\(\\?[^)]*\\)|#.*$")), format("#808080", true, true)},
    };
  }

 protected:
  // Qt calls this once per text block, which is one line because the memo does not wrap. Every
  // match of every rule overwrites the format of its span. In "(?i)", for example, the brackets
  // are first painted bold blue by the "[ ()]" rule, and then the whole group is repainted grey
  // italic by the last rule. The patterns see only the current line, so a "{" whose "}" is on a
  // later line is not underlined, and "#" greys only to the end of its own line.
  void highlightBlock(const QString &text) override {
    for (const auto &[pattern, format] : rules_) {
      auto it = pattern.globalMatch(text);
      while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        setFormat(static_cast<int>(m.capturedStart()), static_cast<int>(m.capturedLength()), format);
      }
    }
  }

 private:
  // Ordered pairs; a later entry overwrites an earlier one wherever their matches overlap.
  std::vector<std::pair<QRegularExpression, QTextCharFormat>> rules_;
};

// A child of the editor that hands its size and its painting back to the editor. Its height in
// sizeHint is 0 because resizeEvent sets its real geometry.
class TGutter final : public QWidget {
 public:
  explicit TGutter(TExpressionEdit *edit) : QWidget(edit), edit_(edit) {}
  QSize sizeHint() const override { return {edit_->GutterWidth(), 0}; }

 protected:
  void paintEvent(QPaintEvent *event) override { edit_->PaintGutter(event); }

 private:
  TExpressionEdit *edit_;
};

}  // namespace

// A fixed-pitch font with no wrapping keeps one block per visual line, so each gutter number lines
// up with its line. The left viewport margin reserves the gutter's width so that text is never
// drawn under it.
TExpressionEdit::TExpressionEdit(QWidget *parent) : QPlainTextEdit(parent), gutter_(new TGutter(this)) {
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  setFont(mono);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  // A tab advances by the width of four spaces in the chosen font.
  setTabStopDistance(4 * fontMetrics().horizontalAdvance(QLatin1Char(' ')));
  setStyleSheet(QStringLiteral("QPlainTextEdit { background: #F9F9FF; color: black; }"));
  setViewportMargins(GutterWidth(), 0, 0, 0);
  // The highlighter is parented to the document and is deleted with it.
  new TExpressionHighlighter(document());
  // When the viewport scrolls (dy is not 0), the gutter scrolls by the same number of pixels.
  // Otherwise only the gutter strip beside the updated rectangle is repainted.
  connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect &rect, int dy) {
    if (dy)
      gutter_->scroll(0, dy);
    else
      gutter_->update(0, rect.y(), gutter_->width(), rect.height());
  });
  // Marks the block that contains the position where the change starts. Load sets loading_, so the
  // text it inserts marks nothing.
  connect(document(), &QTextDocument::contentsChange, this, [this](int position, int, int) {
    if (loading_) return;
    modified_.insert(document()->findBlock(position).blockNumber());
    gutter_->update();
  });
}

// setPlainText raises contentsChange; loading_ keeps those changes from being marked. Clearing the
// undo stacks afterwards means Undo cannot go back to the text that was there before the load.
void TExpressionEdit::Load(const QString &text) {
  loading_ = true;
  setPlainText(text);
  loading_ = false;
  modified_.clear();
  document()->clearUndoRedoStacks();
}

// Room for four digits plus 10 pixels of padding and 6 more. If '9' is 7 pixels wide, the result
// is 10 + 28 + 6 = 44 pixels.
int TExpressionEdit::GutterWidth() const { return 10 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * 4 + 6; }

// The gutter is placed again over the reserved left margin on every resize, at the full height of
// the contents.
void TExpressionEdit::resizeEvent(QResizeEvent *event) {
  QPlainTextEdit::resizeEvent(event);
  const QRect r = contentsRect();
  gutter_->setGeometry(QRect(r.left(), r.top(), GutterWidth(), r.height()));
}

// Walks the blocks from the first visible one and converts each block's geometry to viewport
// coordinates with contentOffset. The walk stops once a block starts below the area being
// repainted. A changed line gets a 4-pixel orange bar at the left edge. Its number, blockNumber +
// 1, is right-aligned in a box that starts at x = 6 and is GutterWidth() - 10 wide; with a
// 44-pixel gutter that box is 34 pixels wide and ends at x = 40.
void TExpressionEdit::PaintGutter(QPaintEvent *event) {
  QPainter painter(gutter_);
  painter.fillRect(event->rect(), QColor(0xE3, 0xEF, 0xFF));
  QTextBlock block = firstVisibleBlock();
  int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
  while (block.isValid() && top <= event->rect().bottom()) {
    const int height = qRound(blockBoundingRect(block).height());
    if (block.isVisible()) {
      if (modified_.count(block.blockNumber())) painter.fillRect(0, top, 4, height, QColor(0xFF, 0xC1, 0x76));
      painter.setPen(QColor(0x15, 0x42, 0x8B));
      painter.drawText(6, top, GutterWidth() - 10, height, Qt::AlignRight, QString::number(block.blockNumber() + 1));
    }
    block = block.next();
    top += height;
  }
}

// Both lambdas capture the manager by reference, so each copy of the guard still calls that same
// manager. TRuleEditorDialog calls Hold when it is built and Restore when it is destroyed.
TClipboardGuard SessionClipboardGuard(TVORXClipBoardManager &clipboard) {
  TClipboardGuard guard;
  guard.Hold = [&clipboard] { clipboard.HoldClipboardSession(); };
  guard.Restore = [&clipboard] { clipboard.RestoreClipboardSession(); };
  return guard;
}

// Builds the Misc tab, then the Rule tab, then the button row. It then sets the accessible names
// and the tab order, fills the fields, applies the access rules, and only last connects the change
// signals.
TRuleEditorDialog::TRuleEditorDialog(QWidget *parent, TManagedRegEx &list, std::size_t index, int language,
                                     TRuleWindowServices services)
    : QDialog(parent), model_(list, index, language), services_(std::move(services)) {
  setObjectName(QStringLiteral("RegExEditor"));
  // When no opener is given, links fall back to the desktop opener.
  if (!services_.Opener) services_.Opener = &DesktopUrlOpener();
  // Either half of the guard may be empty. Each half is checked before it is called, both here and
  // in the destructor.
  if (services_.Guard.Hold) services_.Guard.Hold();
  auto *root = new QVBoxLayout(this);
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("EditorPages"));
  root->addWidget(tabs_, 1);

  // Names, description, author.
  auto *misc = new QWidget(tabs_);
  misc->setObjectName(QStringLiteral("MiscPage"));
  auto *form = new QFormLayout(misc);
  name_ = new QLineEdit(misc);
  name_->setObjectName(QStringLiteral("Edit1"));
  description_ = new QPlainTextEdit(misc);
  description_->setObjectName(QStringLiteral("Memo1"));
  description_->setMaximumHeight(70);
  // With Tab changing focus, Tab leaves the memo instead of inserting a tab. The event filter
  // reacts when the memo loses focus.
  description_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  description_->setTabChangesFocus(true);
  description_->installEventFilter(this);
  author_ = new QLineEdit(misc);
  author_->setObjectName(QStringLiteral("Edit2"));
  email_ = new QLineEdit(misc);
  email_->setObjectName(QStringLiteral("Edit3"));
  web_ = new QLineEdit(misc);
  web_->setObjectName(QStringLiteral("Edit4"));
  mailButton_ = new QToolButton(misc);
  mailButton_->setObjectName(QStringLiteral("MailButton"));
  mailButton_->setIcon(style()->standardIcon(QStyle::SP_DialogYesButton));
  webButton_ = new QToolButton(misc);
  webButton_->setObjectName(QStringLiteral("WebButton"));
  webButton_->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
  // Strong focus puts the link buttons into the keyboard tab chain, which is set further down.
  for (QToolButton *b : {mailButton_, webButton_}) b->setFocusPolicy(Qt::StrongFocus);
  mailButton_->setToolTip(Label(msg::SendEmailAuthor));
  webButton_->setToolTip(Label(msg::GoAuthorsWebSite));
  mailButton_->setAccessibleName(Label(msg::SendEmailAuthor));
  webButton_->setAccessibleName(Label(msg::GoAuthorsWebSite));
  // Puts a field and its link button in a row with no margins. The field takes all the spare
  // width.
  auto withButton = [misc](QLineEdit *edit, QToolButton *button) {
    auto *holder = new QWidget(misc);
    auto *h = new QHBoxLayout(holder);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(edit, 1);
    h->addWidget(button);
    return holder;
  };
  enabled_ = new QCheckBox(Label(msg::RuleEnabled), misc);
  enabled_->setObjectName(QStringLiteral("CheckBox1"));
  kindPicture_ = new QLabel(misc);
  kindPicture_->setObjectName(QStringLiteral("KindPicture"));
  auto *nameRow = new QWidget(misc);
  auto *nameLayout = new QHBoxLayout(nameRow);
  nameLayout->setContentsMargins(0, 0, 0, 0);
  nameLayout->addWidget(kindPicture_);
  nameLayout->addWidget(name_, 1);
  form->addRow(nameRow);
  form->addRow(Label(msg::RuleDescriptionLabel), description_);
  form->addRow(Label(msg::Author), author_);
  form->addRow(Label(msg::Email), withButton(email_, mailButton_));
  form->addRow(Label(msg::RuleWebSiteLabel), withButton(web_, webButton_));
  form->addRow(enabled_);
  tabs_->addTab(misc, Label(msg::MiscTab));

  // The expression.
  auto *rule = new QWidget(tabs_);
  rule->setObjectName(QStringLiteral("RulePage"));
  auto *ruleLayout = new QVBoxLayout(rule);
  auto *tools = new QToolBar(rule);
  tools->setObjectName(QStringLiteral("EditTools"));
  expression_ = new TExpressionEdit(rule);
  expression_->setObjectName(QStringLiteral("RegExprRule"));
  // Each tool's action is also added to the rule page, which gives its page-scoped shortcut a
  // widget to belong to. The tooltip shows the caption and then the key, for example "Paste
  // (Ctrl+V)" in an English catalog.
  auto tool = [&](int id, const QKeySequence &key, QStyle::StandardPixmap icon, const char *name) {
    QAction *a = tools->addAction(style()->standardIcon(icon), Label(id));
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(Label(id) + QStringLiteral(" (") + key.toString(QKeySequence::NativeText) + QLatin1Char(')'));
    a->setShortcut(key);
    // The memo answers its own editing keys; from elsewhere on the page the tools do.
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    rule->addAction(a);
    if (QWidget *button = tools->widgetForAction(a)) button->setAccessibleName(AccessibleText(Label(id)));
    return a;
  };
  paste_ = tool(msg::EditorPaste, QKeySequence(Qt::CTRL | Qt::Key_V), QStyle::SP_DialogOpenButton, "PasteTool");
  copy_ = tool(msg::EditorCopy, QKeySequence(Qt::CTRL | Qt::Key_C), QStyle::SP_FileIcon, "CopyTool");
  cut_ = tool(msg::EditorCut, QKeySequence(Qt::CTRL | Qt::Key_X), QStyle::SP_DialogDiscardButton, "CutTool");
  undo_ = tool(msg::Undo, QKeySequence(Qt::CTRL | Qt::Key_Z), QStyle::SP_ArrowBack, "UndoTool");
  redo_ = tool(msg::Redo, QKeySequence(Qt::CTRL | Qt::Key_Y), QStyle::SP_ArrowForward, "RedoTool");
  tools->addSeparator();
  help_ = tool(msg::HelpSyntax, QKeySequence(Qt::Key_F1), QStyle::SP_DialogHelpButton, "HelpTool");
  // F1 opens the syntax page from anywhere in the editor.
  help_->setShortcutContext(Qt::WindowShortcut);
  // Adding F1 to the dialog as well keeps it working while the Misc tab is showing and the rule
  // page is hidden.
  addAction(help_);
  // The toolbar actions simply forward to the memo's own edit slots.
  connect(paste_, &QAction::triggered, expression_, &QPlainTextEdit::paste);
  connect(copy_, &QAction::triggered, expression_, &QPlainTextEdit::copy);
  connect(cut_, &QAction::triggered, expression_, &QPlainTextEdit::cut);
  connect(undo_, &QAction::triggered, expression_, &QPlainTextEdit::undo);
  connect(redo_, &QAction::triggered, expression_, &QPlainTextEdit::redo);
  connect(help_, &QAction::triggered, this,
          [this] { OpenLink(DecorateLink(GetCatalogText(msg::RuleSyntaxPageAddress), kComponent)); });
  // The memo's own menu: Paste, Copy, Cut.
  expression_->setContextMenuPolicy(Qt::CustomContextMenu);
  // UpdateTools runs first so that the menu's enabled states match the moment it opens. The menu
  // lives on the stack, and exec blocks until the menu closes.
  connect(expression_, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
    UpdateTools();
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("ExpressionMenu"));
    menu.addActions({paste_, copy_, cut_});
    menu.exec(expression_->viewport()->mapToGlobal(at));
  });
  // The hint stays hidden until the text to the left of the cursor ends in "(?"; the textChanged
  // handler below decides this.
  hint_ = new QLabel(rule);
  hint_->setObjectName(QStringLiteral("ModifierHint"));
  hint_->setText(QString::fromLatin1(kModifierHint));
  hint_->setVisible(false);
  ruleLayout->addWidget(tools);
  ruleLayout->addWidget(expression_, 1);
  ruleLayout->addWidget(hint_);
  tabs_->addTab(rule, Label(msg::RuleTab));

  // OK goes through TryAccept, so the dialog closes only once the model has saved. Cancel rejects
  // without writing anything.
  auto *buttons = new QDialogButtonBox(this);
  QPushButton *ok = buttons->addButton(Caption(msg::OK), QDialogButtonBox::AcceptRole);
  QPushButton *cancel = buttons->addButton(Caption(msg::Cancel), QDialogButtonBox::RejectRole);
  QPushButton *guide = buttons->addButton(Caption(msg::OnlineHelp), QDialogButtonBox::HelpRole);
  ok->setObjectName(QStringLiteral("OkButton"));
  cancel->setObjectName(QStringLiteral("CancelButton"));
  guide->setObjectName(QStringLiteral("GuideButton"));
  for (QPushButton *b : {ok, cancel, guide}) b->setAccessibleName(AccessibleText(b->text()));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &TRuleEditorDialog::TryAccept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(guide, &QPushButton::clicked, this,
          [this] { OpenLink(DecorateLink(GetCatalogText(msg::RuleGuidePageAddress), kComponent)); });
  root->addWidget(buttons);

  // Accessible names: the fields by their labels.
  tabs_->setAccessibleName(AccessibleText(Label(msg::MiscTab)) + QStringLiteral(", ") +
                           AccessibleText(Label(msg::RuleTab)));
  name_->setAccessibleName(AccessibleText(Label(msg::RuleNameAccessible)));
  description_->setAccessibleName(AccessibleText(Label(msg::RuleDescriptionLabel)));
  author_->setAccessibleName(AccessibleText(Label(msg::Author)));
  email_->setAccessibleName(AccessibleText(Label(msg::Email)));
  web_->setAccessibleName(AccessibleText(Label(msg::RuleWebSiteLabel)));
  enabled_->setAccessibleName(AccessibleText(enabled_->text()));
  expression_->setAccessibleName(AccessibleText(Label(msg::RuleTab)));
  hint_->setAccessibleName(hint_->text());

  // Tab order: the page's fields top to bottom, each link button after its field, then the buttons.
  SetTabChain({tabs_->tabBar(), name_, description_, author_, email_, mailButton_, web_, webButton_,
                        enabled_, expression_, ok, cancel, guide});

  // Fill, then the field access of the kind.
  const TRuleRow &row = model_.WorkingCopy();
  // The fields are filled before any textChanged connection exists, so filling them calls no model
  // setter.
  name_->setText(ToQ(model_.Name()));
  description_->setPlainText(ToQ(model_.Description()));
  author_->setText(ToQ(row.AU));
  email_->setText(ToQ(row.ML));
  web_->setText(ToQ(row.WB));
  enabled_->setChecked(model_.RuleEnabled());
  expression_->Load(ToQ(model_.Expression()));
  // A single Author flag controls the author, mail and web fields together.
  const TRuleFieldAccess access = model_.Access();
  name_->setReadOnly(!access.NameAndDescription);
  description_->setReadOnly(!access.NameAndDescription);
  expression_->setReadOnly(!access.Expression);
  for (QLineEdit *e : {author_, email_, web_}) e->setReadOnly(!access.Author);
  enabled_->setEnabled(access.Enabled);
  // A link button is enabled only while its field has text; the email and web handlers keep this
  // true as the user types.
  mailButton_->setEnabled(!email_->text().isEmpty());
  webButton_->setEnabled(!web_->text().isEmpty());
  // A picture value of 0 is shown with the System image; any other value is cast back to
  // TRuleImage.
  const int picture = static_cast<int>(RuleImage(row.AT, "1"));
  kindPicture_->setPixmap(RuleImageIcon(picture == 0 ? TRuleImage::System : static_cast<TRuleImage>(picture)).pixmap(32, 32));
  kindPicture_->setAccessibleName(ToQ(RuleOriginText(row.AT)));

  // Every keystroke in the name field updates the model and recomputes the window title from it.
  connect(name_, &QLineEdit::textChanged, this, [this](const QString &text) {
    model_.SetName(FromQ(text));
    UpdateCaption();
  });
  // The model receives the full memo text; when focus leaves the memo, eventFilter shows the
  // stored form again.
  connect(description_, &QPlainTextEdit::textChanged, this,
          [this] { model_.SetDescription(FromQ(description_->toPlainText())); });
  connect(author_, &QLineEdit::textChanged, this, [this](const QString &t) { model_.SetAuthor(FromQ(t)); });
  connect(email_, &QLineEdit::textChanged, this, [this](const QString &t) {
    model_.SetEmail(FromQ(t));
    mailButton_->setEnabled(!t.isEmpty());
  });
  connect(web_, &QLineEdit::textChanged, this, [this](const QString &t) {
    model_.SetWebSite(FromQ(t));
    webButton_->setEnabled(!t.isEmpty());
  });
  // An empty result from RuleMailLink opens nothing. Mail links go through OpenAuthorLink rather
  // than OpenUrl.
  connect(mailButton_, &QToolButton::clicked, this, [this] {
    const std::string address = RuleMailLink(FromQ(email_->text()));
    if (!address.empty()) services_.Opener->OpenAuthorLink(address);
  });
  connect(webButton_, &QToolButton::clicked, this, [this] { OpenLink(RuleWebLink(FromQ(web_->text()))); });
  // Typing "a(?" shows the syntax hint; typing "i" right after it hides the hint again, because
  // the text before the cursor then ends in "?i".
  connect(expression_, &QPlainTextEdit::textChanged, this, [this] {
    const QTextCursor cursor = expression_->textCursor();
    const QString before = expression_->toPlainText().left(cursor.position());
    hint_->setVisible(before.endsWith(QStringLiteral("(?")));
    UpdateTools();
  });
  // The tool states are refreshed whenever the selection, the cursor, the undo or redo
  // availability, or the system clipboard changes.
  connect(expression_, &QPlainTextEdit::selectionChanged, this, &TRuleEditorDialog::UpdateTools);
  connect(expression_, &QPlainTextEdit::cursorPositionChanged, this, &TRuleEditorDialog::UpdateTools);
  connect(expression_, &QPlainTextEdit::undoAvailable, this, &TRuleEditorDialog::UpdateTools);
  connect(expression_, &QPlainTextEdit::redoAvailable, this, &TRuleEditorDialog::UpdateTools);
  connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &TRuleEditorDialog::UpdateTools);
  UpdateCaption();
  UpdateTools();
  resize(690, 306);
}

// Gives back what the constructor's Hold set aside, if the guard has a Restore.
TRuleEditorDialog::~TRuleEditorDialog() {
  if (services_.Guard.Restore) services_.Guard.Restore();
}

// The QSignalBlocker stops the reset from raising textChanged, which would otherwise call
// SetDescription with the text just read back. The event is always passed on, so the memo still
// handles losing focus.
bool TRuleEditorDialog::eventFilter(QObject *watched, QEvent *event) {
  // Leaving the description shows what is stored: one line.
  if (watched == description_ && event->type() == QEvent::FocusOut) {
    const QString line = ToQ(model_.Description());
    if (description_->toPlainText() != line) {
      const QSignalBlocker block(description_);
      description_->setPlainText(line);
    }
  }
  return QDialog::eventFilter(watched, event);
}

// An empty address opens nothing.
void TRuleEditorDialog::OpenLink(const std::string &address) {
  if (!address.empty()) services_.Opener->OpenUrl(address);
}

void TRuleEditorDialog::UpdateCaption() { setWindowTitle(ToQ(model_.Caption())); }

// Every tool is disabled while the memo is read-only. Cut and Copy also need a selection, and
// Paste needs text on the clipboard. Undo and Redo follow the document's stacks, which Load
// empties.
void TRuleEditorDialog::UpdateTools() {
  const bool editable = !expression_->isReadOnly();
  const bool selected = expression_->textCursor().hasSelection();
  cut_->setEnabled(editable && selected);
  copy_->setEnabled(editable && selected);
  paste_->setEnabled(editable && !QApplication::clipboard()->text().isEmpty());
  undo_->setEnabled(editable && expression_->document()->isUndoAvailable());
  redo_->setEnabled(editable && expression_->document()->isRedoAvailable());
}

// The expression is written to the model only when the memo is editable. The enabled flag is
// written only when it differs from the model's. Only a Saved result closes the dialog; for any
// other result an error box is shown and the editor stays open so the rule can be corrected.
void TRuleEditorDialog::TryAccept() {
  if (!expression_->isReadOnly()) model_.SetExpression(FromQ(expression_->toPlainText()));
  // The box is read when OK is pressed (a kind without the box writes its flag back unchanged).
  if (enabled_->isEnabled() && enabled_->isChecked() != model_.RuleEnabled()) model_.SetRuleEnabled(enabled_->isChecked());
  const TRuleEditorCheck check = model_.Save();
  if (check == TRuleEditorCheck::Saved) {
    accept();
    return;
  }
  // Empty selects the empty-rule texts, and every other result that is not Saved selects the
  // uncompilable-rule texts. The content names the rule by the name field's current text.
  const bool empty = check == TRuleEditorCheck::Empty;
  TTaskDialog dialog(this);
  dialog.setObjectName(QStringLiteral("NoRegExprDlg"));
  dialog.SetTitle(ToQ(RuleOriginText(model_.WorkingCopy().AT)));
  dialog.SetInstruction(DialogText(empty ? msg::EmptyRule : msg::UncompilableRule));
  dialog.SetContent(DialogText(empty ? msg::RuleEmptyContent : msg::UnableSaveRuleBecause, {FromQ(name_->text())}));
  dialog.SetIcon(TTaskIcon::Error);
  dialog.SetButtons({kTaskOk});
  dialog.Execute();
}

}  // namespace skimbolt::gui
