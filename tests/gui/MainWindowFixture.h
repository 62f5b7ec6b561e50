#pragma once
// The fixtures of the tests that drive the real main window: an engine whose
// settings live in a temporary folder, the window over it, the interface in
// English, the walks' journals in a folder of the test's own. SetUp builds
// both after Configure has set the options; TearDown drops them without
// closing the window. TWalkingWindowFixture is the one for the tests that
// walk the loopback web or write files: quiet walk options, a folder for
// the files, and the window closed as a user closes it.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QTemporaryDir>

#include <memory>
#include <string>

#include "adapters/GuiEngine.h"
#include "window/MainWindow.h"

namespace skimbolt {
class TCrawlDriver;
class TOptions;
}

namespace skimbolt::guitest {

class TModalScript;

// Triggers Execute in `window` over `engine` and runs the Qt loop until
// `script` has answered its dialogs (the walk's warnings, the end report
// last) and the walk has ended, neither running nor stopping; false when
// that did not happen in time.
bool ExecuteToTheEnd(gui::TMainWindow &window, gui::TGuiEngine &engine, TModalScript &script);

class TMainWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The options the window starts with; the interface language stays English.
  virtual void Configure(TOptions &options);

  // Builds the engine over `folder`, sets the options with Configure, makes
  // the interface speak the language they choose and shows the window, as
  // the program starts (SetUp does).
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

class TWalkingWindowFixture : public TMainWindowFixture {
 protected:
  // Closes the window as a user does (see CloseAsUser), then as the base.
  void TearDown() override;
  // The quiet walk options (SetQuietWalkOptions).
  void Configure(TOptions &options) override;

  // The engine's crawl driver.
  TCrawlDriver &Driver();
  // The path of the file `name` in `files`.
  std::string PathOf(const char *name) const;
  // `files` as the option "FavoriteDir" holds a folder.
  std::string FilesFolder() const;

  // The files the test's commands read and write.
  QTemporaryDir files;
};

}  // namespace skimbolt::guitest
