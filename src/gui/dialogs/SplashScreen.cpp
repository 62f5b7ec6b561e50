/*
 * Builds a frameless, fixed-size splash window: the application icon beside the product name and a
 * version-and-build label, with a stretch that pushes a single progress label to the bottom, all
 * centred on the primary screen. SetProgressLine swaps that label's text and forces a paint and an
 * event pass, so each step shows while the main thread stays busy with the start.
 */
#include "dialogs/SplashScreen.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include "catalog/MessageCatalog.h"
#include "catalog/MessageIds.h"
#include "language/GuiText.h"
#include "language/ProgramVersion.h"
#include "widgets/Icons.h"

namespace skimbolt::gui {

TSplashScreen::TSplashScreen() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("SplashScreen"));
  setFixedSize(440, 240);
  setStyleSheet(QStringLiteral("#SplashScreen { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #1d4f91,"
                               " stop:1 #4f8fd8); border: 1px solid #12325c; } QLabel { color: white; }"));
  // Without this attribute a plain QWidget subclass would not paint the style sheet's gradient and
  // border.
  setAttribute(Qt::WA_StyledBackground);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(28, 24, 28, 18);
  auto *icon = new QLabel(this);
  icon->setPixmap(ApplicationIcon().pixmap(72, 72));
  auto *name = new QLabel(ToQ(ProductName), this);
  QFont big = name->font();
  big.setPointSizeF(big.pointSizeF() * 2.4);
  big.setBold(true);
  name->setFont(big);
  auto *version = new QLabel(Label(msg::VersionBuild, {ProgramShortVersion(), ProgramBuildNumber()}), this);
  auto *top = new QHBoxLayout;
  top->addWidget(icon);
  auto *texts = new QVBoxLayout;
  texts->addWidget(name);
  texts->addWidget(version);
  top->addLayout(texts, 1);
  layout->addLayout(top);
  layout->addStretch(1);
  line_ = new QLabel(this);
  line_->setObjectName(QStringLiteral("SplashLine"));
  layout->addWidget(line_);
  // Centres on the primary screen's full geometry; with no primary screen the window stays where
  // Qt places it.
  if (QScreen *screen = QGuiApplication::primaryScreen()) move(screen->geometry().center() - rect().center());
}

void TSplashScreen::SetProgressLine(const QString &line) {
  line_->setText(line);
  // repaint paints now instead of queuing a paint, and processEvents lets the window system show
  // it while user input is held back until the start ends.
  repaint();
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace skimbolt::gui
