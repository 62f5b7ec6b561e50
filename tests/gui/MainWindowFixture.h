#pragma once
// The fixture of the tests that drive the real main window: an engine whose
// settings live in a temporary folder, the window over it, the interface in
// English, the walks' journals in a folder of the test's own. SetUp builds
// both after Configure has set the options; TearDown drops them without
// closing the window (a fixture whose tests walk closes it first with
// CloseAsUser).

#include <gtest/gtest.h>

#include <QByteArray>
#include <QTemporaryDir>

#include <memory>

#include "GuiEngine.h"
#include "MainWindow.h"

namespace skimbolt {
class TOptions;
}

namespace skimbolt::guitest {

class TMainWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The options the window starts with; the interface language stays English.
  virtual void Configure(TOptions &options);

  // Builds the engine over `folder` and shows its window (SetUp does).
  void OpenWindow();
  // Closes the window as a user does, answering Yes when a walk still runs,
  // so that the settings are written; then drops the window and the engine.
  void CloseAsUser();

  QTemporaryDir folder;
  // The walks' journals of this test alone: a walk a test stopped leaves a
  // journal that the next window would offer to restore.
  QTemporaryDir journals;
  QByteArray journalsBefore;
  std::unique_ptr<gui::TGuiEngine> engine;
  std::unique_ptr<gui::TMainWindow> window;
};

}  // namespace skimbolt::guitest
