/*
 * Builds the about dialog: the application icon beside the product name in a larger bold font and
 * a version line, then a one-column list of the libraries the program is built on, then an OK
 * button that accepts the dialog. Each widget gets this dialog as its parent or is put into one of
 * its layouts, so Qt owns and frees them.
 */
#include "AboutBox.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "GuiText.h"
#include "Icons.h"
#include "ProgramVersion.h"
#include "catalog/MessageCatalog.h"

namespace skimbolt::gui {

TAboutBox::TAboutBox(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AboutBox"));
  const QString title = Label(100, {ProgramVersionText()});
  setWindowTitle(title);
  setAccessibleName(title);
  auto *layout = new QVBoxLayout(this);
  auto *top = new QHBoxLayout;
  auto *icon = new QLabel(this);
  icon->setPixmap(ApplicationIcon().pixmap(64, 64));
  top->addWidget(icon);
  auto *texts = new QVBoxLayout;
  auto *name = new QLabel(ToQ(ProductName), this);
  QFont big = name->font();
  // 1.8 times the label's own point size, so the name scales with the system font.
  big.setPointSizeF(big.pointSizeF() * 1.8);
  big.setBold(true);
  name->setFont(big);
  texts->addWidget(name);
  texts->addWidget(new QLabel(Label(8726, {ProgramShortVersion(), ProgramBuildNumber()}), this));
  top->addLayout(texts, 1);
  layout->addLayout(top);
  components_ = new QTreeWidget(this);
  components_->setObjectName(QStringLiteral("ComponentList"));
  components_->setRootIsDecorated(false);
  components_->setHeaderLabels({Label(106)});
  components_->setAccessibleName(Label(106));
  // What the program is built on.
  for (const char *component : {"Qt", "libcurl", "OpenSSL", "zlib", "PCRE2", "pugixml", "libxlsxwriter"}) {
    QString text = QString::fromLatin1(component);
    // Only the Qt entry shows a version, read at run time from qVersion().
    if (text == QStringLiteral("Qt")) text += QLatin1Char(' ') + QString::fromLatin1(qVersion());
    // Giving the tree as parent appends the item to it, and the tree owns it.
    new QTreeWidgetItem(components_, {text});
  }
  components_->setMinimumSize(360, 170);
  layout->addWidget(components_, 1);
  auto *buttons = new QDialogButtonBox(this);
  auto *ok = buttons->addButton(Caption(1), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("OKButton"));
  ok->setAccessibleName(AccessibleText(ok->text()));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
}

}  // namespace skimbolt::gui
