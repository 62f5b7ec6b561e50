/*
 * Builds the program's task dialog: a body with an optional icon beside the instruction, content,
 * command links and a hidden progress bar, then a separator, a bottom row with the verification
 * box and buttons, and a hidden footer. Callers set the parts they need, then call Execute. Every
 * exit goes through Finish, which stores the code in result_. Each button or link carries its code
 * in its click lambda; a standard button also carries it in its object name, which ApplyTexts
 * reads back.
 */
#include "dialogs/TaskDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QCommandLinkButton>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "catalog/MessageIds.h"
#include "language/GuiText.h"

namespace skimbolt::gui {

namespace {

// Catalog ids of the standard buttons' captions.
int ButtonCaptionId(int code) {
  // Unknown codes get the OK caption, though a click still returns their own code.
  switch (code) {
    case kTaskOk: return msg::OK;
    case kTaskCancel: return msg::Cancel;
    case kTaskClose: return msg::Close;
    case kTaskYes: return msg::Yes;
    case kTaskNo: return msg::No;
    default: return msg::OK;
  }
}

}  // namespace

TTaskDialog::TTaskDialog(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TaskDialog"));
  setModal(true);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  auto *body = new QWidget(this);
  body->setObjectName(QStringLiteral("TaskBody"));
  body->setAutoFillBackground(true);
  body->setBackgroundRole(QPalette::Base);
  auto *bodyLayout = new QHBoxLayout(body);
  bodyLayout->setContentsMargins(18, 16, 18, 12);
  bodyLayout->setSpacing(14);
  icon_ = new QLabel(body);
  icon_->setAlignment(Qt::AlignTop);
  icon_->hide();
  bodyLayout->addWidget(icon_);
  auto *texts = new QVBoxLayout;
  texts->setSpacing(10);
  instruction_ = new QLabel(body);
  instruction_->setObjectName(QStringLiteral("TaskInstruction"));
  QFont big = instruction_->font();
  big.setPointSizeF(big.pointSizeF() * 1.3);
  instruction_->setFont(big);
  instruction_->setForegroundRole(QPalette::Link);
  instruction_->setWordWrap(true);
  content_ = new QLabel(body);
  content_->setObjectName(QStringLiteral("TaskContent"));
  content_->setWordWrap(true);
  content_->setOpenExternalLinks(true);
  content_->setTextInteractionFlags(Qt::TextBrowserInteraction);
  content_->setMinimumWidth(380);
  links_ = new QVBoxLayout;
  links_->setSpacing(2);
  progress_ = new QProgressBar(body);
  progress_->setObjectName(QStringLiteral("TaskProgress"));
  progress_->setRange(0, 100);
  progress_->hide();
  texts->addWidget(instruction_);
  texts->addWidget(content_);
  texts->addLayout(links_);
  texts->addWidget(progress_);
  texts->addStretch(1);
  bodyLayout->addLayout(texts, 1);
  outer->addWidget(body, 1);

  auto *line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  outer->addWidget(line);

  auto *bottom = new QHBoxLayout;
  bottom->setContentsMargins(18, 8, 12, 10);
  verification_ = new QCheckBox(this);
  verification_->setObjectName(QStringLiteral("TaskVerification"));
  verification_->hide();
  buttons_ = new QDialogButtonBox(this);
  bottom->addWidget(verification_);
  bottom->addStretch(1);
  bottom->addWidget(buttons_);
  outer->addLayout(bottom);
  footer_ = new QLabel(this);
  footer_->setObjectName(QStringLiteral("TaskFooter"));
  footer_->setWordWrap(true);
  footer_->setContentsMargins(18, 0, 18, 10);
  footer_->hide();
  outer->addWidget(footer_);
  // Starts with a single OK button, so a caller that sets no buttons still has a way out.
  SetButtons({kTaskOk});
}

void TTaskDialog::SetTitle(const QString &title) {
  setWindowTitle(title);
  setAccessibleName(title);
}

void TTaskDialog::SetInstruction(const QString &instruction) {
  instruction_->setText(instruction);
  instruction_->setAccessibleName(instruction);
  instruction_->setVisible(!instruction.isEmpty());
}

void TTaskDialog::SetContent(const QString &content) {
  // Only text holding a link tag is read as rich text. There newlines become <br> because HTML
  // ignores them, and the text is not trimmed. All other text is plain and trimmed.
  if (content.contains(QStringLiteral("<a "))) {
    QString html = content;
    html.replace(QStringLiteral("\n"), QStringLiteral("<br>"));
    content_->setTextFormat(Qt::RichText);
    content_->setText(html);
  } else {
    content_->setTextFormat(Qt::PlainText);
    content_->setText(content.trimmed());
  }
  content_->setAccessibleName(content_->text());
  // Visibility follows the trimmed input, so whitespace-only content hides the label.
  content_->setVisible(!content.trimmed().isEmpty());
}

void TTaskDialog::SetPlainContent(const QString &content) {
  content_->setTextFormat(Qt::PlainText);
  content_->setText(content.trimmed());
  content_->setAccessibleName(content_->text());
  content_->setVisible(!content.trimmed().isEmpty());
}

void TTaskDialog::SetIcon(TTaskIcon icon) {
  QStyle::StandardPixmap pixmap = QStyle::SP_MessageBoxInformation;
  switch (icon) {
    case TTaskIcon::None: icon_->hide(); return;
    case TTaskIcon::Information: pixmap = QStyle::SP_MessageBoxInformation; break;
    case TTaskIcon::Warning: pixmap = QStyle::SP_MessageBoxWarning; break;
    case TTaskIcon::Error: pixmap = QStyle::SP_MessageBoxCritical; break;
    case TTaskIcon::Question: pixmap = QStyle::SP_MessageBoxQuestion; break;
  }
  icon_->setPixmap(style()->standardIcon(pixmap, nullptr, this).pixmap(40, 40));
  icon_->show();
}

void TTaskDialog::SetButtons(const std::vector<int> &codes) {
  codes_ = codes;
  // clear deletes the earlier buttons, so a second call replaces the set instead of adding to it.
  buttons_->clear();
  for (int code : codes) {
    // ActionRole keeps the box from accepting or rejecting on its own; the lambda calls Finish
    // with the code, and the TaskButton<code> object name is what ApplyTexts parses back.
    auto *button = buttons_->addButton(Caption(ButtonCaptionId(code)), QDialogButtonBox::ActionRole);
    button->setObjectName(QStringLiteral("TaskButton%1").arg(code));
    button->setAccessibleName(AccessibleText(button->text()));
    connect(button, &QPushButton::clicked, this, [this, code] { Finish(code); });
    // The first code in the list becomes the default button, the one Enter presses.
    if (code == codes.front()) button->setDefault(true);
  }
  buttons_->setVisible(!codes.empty());
}

int TTaskDialog::AddCommandLink(const QString &text) {
  // Link codes rise from kTaskFirstCommandLink (100, 101, ...) for the dialog's life and are never
  // reused.
  const int code = nextLink_++;
  // Example: "Save\nKeep the file" gives the caption "Save" and the note "Keep the file"; text
  // with no newline has no note.
  const qsizetype split = text.indexOf(QLatin1Char('\n'));
  auto *link = new QCommandLinkButton(split < 0 ? text : text.left(split),
                                      split < 0 ? QString() : text.mid(split + 1).trimmed(), this);
  link->setObjectName(QStringLiteral("CommandLink%1").arg(code));
  link->setAccessibleName(AccessibleText(link->text()));
  link->setAccessibleDescription(link->description());
  connect(link, &QCommandLinkButton::clicked, this, [this, code] { Finish(code); });
  links_->addWidget(link);
  return code;
}

void TTaskDialog::SetVerificationText(const QString &text) {
  verification_->setText(text);
  verification_->setAccessibleName(AccessibleText(text));
  // Each new text unchecks the box, so an earlier answer does not carry over.
  verification_->setChecked(false);
  verification_->setVisible(!text.isEmpty());
}

void TTaskDialog::SetFooter(const QString &footer) {
  footer_->setText(footer);
  footer_->setVisible(!footer.isEmpty());
}

void TTaskDialog::SetProgressVisible(bool visible) { progress_->setVisible(visible); }

void TTaskDialog::SetProgress(int value) {
  // A value of 101 or more fills the bar and closes the dialog through Finish with
  // kTaskProgressDone; lower values are clamped, so -5 shows 0 and 100 shows a full bar without
  // closing.
  if (value >= kTaskProgressDone) {
    progress_->setValue(100);
    Finish(kTaskProgressDone);
    return;
  }
  progress_->setValue(std::clamp(value, 0, 100));
}

int TTaskDialog::Execute() {
  // Reset before each run, so the returned code never comes from a previous run; adjustSize then
  // fits the window to the parts shown at this moment.
  result_ = kTaskCancel;
  adjustSize();
  exec();
  return result_;
}

// A hidden box (empty text) reads as unchecked whatever its state.
bool TTaskDialog::VerificationChecked() const { return !verification_->text().isEmpty() && verification_->isChecked(); }

void TTaskDialog::ApplyTexts() {
  for (QAbstractButton *button : buttons_->buttons()) {
    // Recovers the code from the object name: "TaskButton6" minus its 10-character prefix gives 6.
    const int code = button->objectName().mid(QStringLiteral("TaskButton").size()).toInt();
    button->setText(Caption(ButtonCaptionId(code)));
    button->setAccessibleName(AccessibleText(button->text()));
  }
}

// Escape and the window's close button both come through reject, so they return kTaskCancel like a
// Cancel button.
void TTaskDialog::reject() { Finish(kTaskCancel); }

void TTaskDialog::Finish(int code) {
  result_ = code;
  // Only kTaskCancel maps to Rejected; callers read the exact code from result_, not from exec's
  // return value.
  done(code == kTaskCancel ? QDialog::Rejected : QDialog::Accepted);
}

}  // namespace skimbolt::gui
