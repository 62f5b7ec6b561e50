/*
 * Clicks a named button inside a dialog, and records a test failure naming the button and the
 * dialog when no such child exists.
 */
#include "ModalScript.h"

#include <gtest/gtest.h>

#include <QAbstractButton>

namespace skimbolt::guitest {

void Click(QWidget &dialog, const char *name) {
  auto *button = dialog.findChild<QAbstractButton *>(QString::fromLatin1(name));
  EXPECT_NE(button, nullptr) << name << " in " << dialog.objectName().toStdString();
  if (button) button->click();
}

}  // namespace skimbolt::guitest
