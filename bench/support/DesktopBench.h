#pragma once
// What the desktop program's benchmarks share: Qt made ready before the
// application object is built, and the dialogs of a walk (the end report)
// answered as soon as they show. Header-only; for the benchmarks that link
// the desktop program's library.

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "adapters/QtMainThreadDispatcher.h"

namespace skimbolt::bench {

// Before the QApplication: the offscreen platform when neither the
// environment nor a display chooses one, and the Qt event loop as the main
// thread's dispatcher, as the desktop program has it.
inline void PrepareDesktopQt() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  gui::UseQtEventDispatcher();
}

// While `timer` runs, the OK button ("TaskButton1") of any modal dialog
// that shows is clicked, within 20 ms.
inline void AnswerDialogsWithOk(QTimer &timer) {
  timer.setInterval(20);
  QObject::connect(&timer, &QTimer::timeout, [] {
    if (QWidget *modal = QApplication::activeModalWidget())
      if (auto *ok = modal->findChild<QAbstractButton *>(QStringLiteral("TaskButton1"))) ok->click();
  });
  timer.start();
}

}  // namespace skimbolt::bench
