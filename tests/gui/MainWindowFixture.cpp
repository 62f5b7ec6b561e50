#include "MainWindowFixture.h"

#include "ModalScript.h"
#include "catalog/MessageCatalog.h"
#include "config/Options.h"

namespace skimbolt::guitest {

void TMainWindowFixture::SetUp() {
  journalsBefore = qgetenv("XDG_STATE_HOME");
  qputenv("XDG_STATE_HOME", journals.path().toUtf8());
  SetCurrentLanguage(kEnglish);
  OpenWindow();
}

void TMainWindowFixture::TearDown() {
  window.reset();
  engine.reset();
  SetCurrentLanguage(kEnglish);
  qputenv("XDG_STATE_HOME", journalsBefore);
}

void TMainWindowFixture::Configure(TOptions &options) { options.SetParameter("Language", std::int32_t{0}); }

void TMainWindowFixture::OpenWindow() {
  engine = std::make_unique<gui::TGuiEngine>(folder.path().toStdString());
  Configure(engine->Options());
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

}  // namespace skimbolt::guitest
