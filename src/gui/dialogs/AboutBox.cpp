/*
 * Builds the about box and the system information window as modal Qt dialogs, whose child widgets
 * are owned by the dialog through Qt parenting. The about box shows the product name enlarged, the
 * version and build, and a fixed component list with Qt's run-time version. Its system information
 * button opens a TSystemInfoBox modally on top of it. That window fills a two-column tree from
 * Qt's system queries, and its copy button puts the text that Text builds from those same rows on
 * the clipboard.
 */
#include "dialogs/AboutBox.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSysInfo>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "catalog/MessageCatalog.h"
#include "catalog/MessageIds.h"
#include "language/GuiText.h"
#include "language/ProgramVersion.h"
#include "widgets/Icons.h"

namespace skimbolt::gui {

TAboutBox::TAboutBox(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AboutBox"));
  // The title carries the full version text and also serves as the accessible name.
  const QString title = Label(msg::AboutTitle, {ProgramVersionText()});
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
  // 1.8 times the label's default point size, in bold. For example, a 10-point default gives 18
  // points.
  big.setPointSizeF(big.pointSizeF() * 1.8);
  big.setBold(true);
  name->setFont(big);
  texts->addWidget(name);
  texts->addWidget(new QLabel(Label(msg::VersionBuild, {ProgramShortVersion(), ProgramBuildNumber()}), this));
  top->addLayout(texts, 1);
  layout->addLayout(top);
  components_ = new QTreeWidget(this);
  components_->setObjectName(QStringLiteral("ComponentList"));
  components_->setRootIsDecorated(false);
  components_->setHeaderLabels({Label(msg::Component)});
  components_->setAccessibleName(Label(msg::Component));
  // What the program is built on.
  for (const char *component : {"Qt", "libcurl", "OpenSSL", "zlib", "PCRE2", "pugixml", "libxlsxwriter"}) {
    QString text = QString::fromLatin1(component);
    if (text == QStringLiteral("Qt")) text += QLatin1Char(' ') + QString::fromLatin1(qVersion());
    new QTreeWidgetItem(components_, {text});
  }
  components_->setMinimumSize(360, 170);
  layout->addWidget(components_, 1);
  auto *buttons = new QDialogButtonBox(this);
  systemInfo_ = buttons->addButton(Caption(msg::SystemInfo), QDialogButtonBox::ActionRole);
  systemInfo_->setObjectName(QStringLiteral("SystemInfosButton"));
  systemInfo_->setAccessibleName(AccessibleText(systemInfo_->text()));
  // The system box lives on the stack for the duration of the click and is destroyed once exec
  // returns.
  connect(systemInfo_, &QPushButton::clicked, this, [this] {
    TSystemInfoBox box(this);
    box.exec();
  });
  auto *ok = buttons->addButton(Caption(msg::OK), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("OKButton"));
  ok->setAccessibleName(AccessibleText(ok->text()));
  ok->setDefault(true);
  // Only accept is connected. Escape or the window frame reject through QDialog's own handling.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
}

TSystemInfoBox::TSystemInfoBox(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("SystemInfoBox"));
  const QString title = Label(msg::AboutSystemInfoTitle);
  setWindowTitle(title);
  setAccessibleName(title);
  auto *layout = new QVBoxLayout(this);
  properties_ = new QTreeWidget(this);
  properties_->setObjectName(QStringLiteral("SystemProperties"));
  properties_->setRootIsDecorated(false);
  properties_->setHeaderLabels({Label(msg::AboutPropertyColumn), Label(msg::AboutValueColumn)});
  properties_->setAccessibleName(title);
  const auto add = [this](int labelId, const QString &value) {
    new QTreeWidgetItem(properties_, {Label(labelId), value});
  };
  add(msg::AboutOperatingSystem, QSysInfo::prettyProductName());
  add(msg::AboutKernel, QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion());
  add(msg::AboutArchitecture, QSysInfo::currentCpuArchitecture());
  // idealThreadCount gives the number of logical processors, or 1 when it cannot tell.
  add(msg::AboutProcessors, QString::number(QThread::idealThreadCount()));
  add(msg::AboutToolkit,
      QStringLiteral("Qt %1 (%2)").arg(QString::fromLatin1(qVersion()), QGuiApplication::platformName()));
  add(msg::AboutMachine, QSysInfo::machineHostName());
  // The screen row is left out when there is no primary screen.
  if (const QScreen *screen = QGuiApplication::primaryScreen()) {
    const QRect geometry = screen->geometry();
    add(msg::AboutScreen,
        QStringLiteral("%1 x %2 (x%3)").arg(geometry.width()).arg(geometry.height()).arg(screen->devicePixelRatio()));
  }
  // The label column is sized to its longest label before the minimum size is set.
  properties_->resizeColumnToContents(0);
  properties_->setMinimumSize(460, 200);
  layout->addWidget(properties_, 1);
  auto *buttons = new QDialogButtonBox(this);
  auto *copy = buttons->addButton(Label(msg::AboutCopy), QDialogButtonBox::ActionRole);
  copy->setObjectName(QStringLiteral("CopyButton"));
  connect(copy, &QPushButton::clicked, this, [this] {
    // The copied text is rebuilt from the rows at the moment of the click.
    if (QClipboard *clipboard = QGuiApplication::clipboard()) clipboard->setText(Text());
  });
  auto *ok = buttons->addButton(Caption(msg::OK), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("OKButton"));
  ok->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
}

// One "label: value" line per top-level row, joined by newlines with no trailing newline. An empty
// tree gives an empty string.
QString TSystemInfoBox::Text() const {
  QStringList lines;
  for (int i = 0; i < properties_->topLevelItemCount(); ++i) {
    const QTreeWidgetItem *item = properties_->topLevelItem(i);
    lines << item->text(0) + QStringLiteral(": ") + item->text(1);
  }
  return lines.join(QLatin1Char('\n'));
}

}  // namespace skimbolt::gui
