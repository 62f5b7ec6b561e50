/*
 * Builds the release-notes window: a header with the program's version text, then a two-column
 * tree filled from catalog entries in id order. Each entry is split on '|' into kind, release and
 * text, and shown as its text then its release, with an icon picked by kind. When grouped, entries
 * hang under three bold parent rows (new features, improvements, fixes) spanning both columns;
 * otherwise they form one flat list. A single OK button accepts the dialog.
 */
#include "dialogs/WhatsNewBox.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <array>

#include "catalog/MessageIds.h"
#include "language/GuiText.h"
#include "language/ProgramVersion.h"
#include "widgets/Icons.h"

namespace skimbolt::gui {

namespace {

// The release notes: catalog entries "kind|release|text".
constexpr std::array<int, 3> kGroupIds{msg::NewFeatures, msg::Improvements,
                                       msg::Fixes};  // new features, improvements, fixes

// Maps the kind mark to 0, 1 or 2, the index into both kGroupIds and the icon array, or -1 for any
// other mark.
int KindIndex(const QString &kind) {
  if (kind == QStringLiteral("*")) return 0;
  if (kind == QStringLiteral("+")) return 1;
  if (kind == QStringLiteral("-")) return 2;
  return -1;
}

}  // namespace

TWhatsNewBox::TWhatsNewBox(QWidget *parent, bool grouped) : QDialog(parent) {
  setObjectName(QStringLiteral("WhatsNewBox"));
  setWindowTitle(Label(msg::WhatsNewWhatsNew));
  setAccessibleName(Label(msg::WhatsNewWhatsNew));
  auto *layout = new QVBoxLayout(this);
  auto *header = new QLabel(ToQ(ProgramVersionText()), this);
  header->setTextFormat(Qt::PlainText);  // a version text, never markup
  QFont big = header->font();
  big.setPointSizeF(big.pointSizeF() * 1.3);
  header->setFont(big);
  header->setForegroundRole(QPalette::Link);
  layout->addWidget(header);
  entries_ = new QTreeWidget(this);
  entries_->setObjectName(QStringLiteral("WhatsNewList"));
  entries_->setAccessibleName(Label(msg::WhatsNewWhatsNew));
  entries_->setColumnCount(2);
  entries_->setHeaderHidden(true);
  entries_->setRootIsDecorated(false);
  // The text column stretches with the window while the release column keeps its own width.
  entries_->header()->setStretchLastSection(false);
  entries_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  const std::array<TAction, 3> images{TAction::WhatsNew, TAction::Update, TAction::About};
  std::array<QTreeWidgetItem *, 3> groups{};
  if (grouped) {
    QFont bold = entries_->font();
    bold.setBold(true);
    for (std::size_t k = 0; k < 3; ++k) {
      groups[k] = new QTreeWidgetItem(entries_, {Label(kGroupIds[k])});
      groups[k]->setFont(0, bold);
      groups[k]->setFirstColumnSpanned(true);
    }
  }
  // The entries are consecutive ids, from the first to the last.
  for (int id = msg::WhatsNewFirstEntry; id <= msg::WhatsNewLastEntry; ++id) {
    const QStringList parts = Label(id).split(QLatin1Char('|'));
    if (parts.size() != 3) continue;  // an entry that does not split in three is left out
    const int kind = KindIndex(parts[0]);
    // An unknown kind mark is skipped too, so no entry indexes past the three groups. Example:
    // "+|2.1|Faster start" goes under improvements with text "Faster start" and release "2.1".
    if (kind < 0) continue;
    auto *item = grouped ? new QTreeWidgetItem(groups[static_cast<std::size_t>(kind)], {parts[2], parts[1]})
                         : new QTreeWidgetItem(entries_, {parts[2], parts[1]});
    item->setIcon(0, ActionIcon(images[static_cast<std::size_t>(kind)]));
    item->setToolTip(0, parts[2]);
  }
  // Opens the group rows; in the flat list there is nothing to open.
  entries_->expandAll();
  entries_->setMinimumSize(520, 240);
  layout->addWidget(entries_, 1);
  auto *buttons = new QDialogButtonBox(this);
  auto *ok = buttons->addButton(Caption(msg::OK), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("OKButton"));
  ok->setAccessibleName(AccessibleText(ok->text()));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
}

}  // namespace skimbolt::gui
