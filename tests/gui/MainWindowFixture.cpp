/*
 * Builds and tears down the engine and main window for GUI tests: SetUp points XDG_STATE_HOME at a
 * per-test folder before OpenWindow creates the engine, lets Configure set its options and shows
 * the window, while TearDown and CloseAsUser drop the window before the engine it was built over.
 */
#include "MainWindowFixture.h"

#include <QAction>

#include "catalog/MessageCatalog.h"
#include "config/Options.h"
#include "crawl/CrawlDriver.h"
#include "engine/Engine.h"
#include "GuiTestEnvironment.h"
#include "language/InterfaceLanguage.h"
#include "ModalScript.h"
#include "window/ActionTable.h"

namespace skimbolt::guitest {

bool ExecuteToTheEnd(gui::TMainWindow &window, gui::TGuiEngine &engine, TModalScript &script) {
  // This waits with WaitFor's default 20-second timeout, and all three conditions must hold, so a
  // walk that is still stopping after the script ends keeps the wait going.
  window.Action(gui::TAction::Execute)->trigger();
  const TCrawlDriver &driver = engine.Core().Driver();
  return WaitFor([&] { return script.Done() && !driver.SessionRunning() && !driver.SessionStopping(); });
}

void TMainWindowFixture::SetUp() {
  journalsBefore = qgetenv("XDG_STATE_HOME");
  // This must come before OpenWindow so that the engine and window see only this test's journal
  // folder.
  qputenv("XDG_STATE_HOME", journals.path().toUtf8());
  SetCurrentLanguage(kEnglish);
  OpenWindow();
}

void TMainWindowFixture::TearDown() {
  // The window goes first because it was built holding a reference to the engine.
  window.reset();
  engine.reset();
  gui::SetInterfaceLanguage(kEnglish);
  qputenv("XDG_STATE_HOME", journalsBefore);
}

void TMainWindowFixture::Configure(TOptions &options) { options.SetParameter("Language", std::int32_t{0}); }

void TMainWindowFixture::OpenWindow() {
  engine = std::make_unique<gui::TGuiEngine>(folder.path().toStdString());
  Configure(engine->Options());
  EXPECT_TRUE(gui::SetInterfaceLanguage(engine->Options().GetInt("Language")));
  window = std::make_unique<gui::TMainWindow>(*engine, true);
  window->show();
}

void TMainWindowFixture::CloseAsUser() {
  if (window && window->isVisible()) {
    TModalScript script;
    script.Then([](QWidget &d) { Click(d, "TaskButton6"); });
    window->close();
  }
  window.reset();
  engine.reset();
}

void TWalkingWindowFixture::TearDown() {
  CloseAsUser();
  TMainWindowFixture::TearDown();
}

void TWalkingWindowFixture::Configure(TOptions &options) { SetQuietWalkOptions(options); }

TCrawlDriver &TWalkingWindowFixture::Driver() { return engine->Core().Driver(); }

std::string TWalkingWindowFixture::PathOf(const char *name) const {
  return files.filePath(QString::fromLatin1(name)).toStdString();
}

std::string TWalkingWindowFixture::FilesFolder() const { return files.path().toStdString() + "/"; }

}  // namespace skimbolt::guitest
