// The main window's doors to its dialogs: the Options command and the
// language switch made in the options dialog, the rule-list commands, and
// the update check through the real task dialogs against a loopback
// descriptor server.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>
#include <string>

#include "adapters/GuiEngine.h"
#include "catalog/MessageCatalog.h"
#include "config/Options.h"
#include "dialogs/OptionsDialog.h"
#include "GuiTestEnvironment.h"
#include "language/GuiText.h"
#include "LoopbackWeb.h"
#include "MainWindowFixture.h"
#include "ModalScript.h"
#include "update/UpdateManager.h"
#include "update/UpdateSettings.h"
#include "version/BuildVersion.h"
#include "window/ActionTable.h"
#include "window/MainWindow.h"

using namespace skimbolt;
using namespace skimbolt::gui;
using skimbolt::guitest::Click;
using skimbolt::guitest::TModalScript;
using skimbolt::guitest::WaitFor;

namespace {

class MainWindowDialogsTest : public guitest::TMainWindowFixture {
 protected:
  void Configure(TOptions &o) override {
    TMainWindowFixture::Configure(o);
    o.SetParameter("UpdateDescriptorURL", std::string());
  }
  // The content shown by the task dialog `d`.
  static QString Content(QWidget &d) { return d.findChild<QLabel *>(QStringLiteral("TaskContent"))->text(); }
};

TEST_F(MainWindowDialogsTest, OptionsLanguageSwitchRelabelsTheMainWindow) {
  QAction *execute = window->Action(TAction::Execute);
  const QString english = execute->text();
  TModalScript script;
  script.Then([](QWidget &d) {
    EXPECT_EQ(d.objectName().toStdString(), "OptionsDialog");
    EXPECT_EQ(static_cast<TOptionsDialog &>(d).CurrentPage(), 1);
    d.findChild<QComboBox *>(QStringLiteral("Language"))->setCurrentIndex(1);
    Click(d, "ApplyButton");
    // The dialog itself is French now.
    EXPECT_EQ(d.findChild<QPushButton *>(QStringLiteral("OkButton"))->text(), Caption(1));
    EXPECT_EQ(d.findChild<QPushButton *>(QStringLiteral("CancelButton"))->text().toStdString(), "Annuler");
    Click(d, "OkButton");
  });
  window->Action(TAction::Option)->trigger();
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(CurrentLanguage(), kFrench);
  EXPECT_NE(execute->text(), english);
  EXPECT_EQ(execute->text(), Caption(ActionSpec(TAction::Execute).CaptionId));
  EXPECT_FALSE(execute->text().contains(QStringLiteral("##########")));

  // The settings groups' caption buttons open their pages.
  TModalScript page;
  page.Then([](QWidget &d) {
    EXPECT_EQ(static_cast<TOptionsDialog &>(d).CurrentPage(), 14);
    Click(d, "CancelButton");
  });
  window->findChild<QToolButton *>(QStringLiteral("IMOptionsButton"))->click();
  EXPECT_TRUE(page.Done());
}

TEST_F(MainWindowDialogsTest, RuleListCommandOpensTheManager) {
  TModalScript script;
  script.Then([](QWidget &d) {
    EXPECT_EQ(d.objectName().toStdString(), "RegExForm");
    static_cast<QDialog &>(d).reject();
  });
  window->Action(TAction::RIMExclusion)->trigger();
  EXPECT_TRUE(script.Done());
}

TEST_F(MainWindowDialogsTest, UpdateCheckShowsItsTaskDialogs) {
  loopback::LoopbackWeb web;
  auto &site = web.AddSite();
  const auto older = loopback::LoopbackPage::Typed("text/xml", "<software name=\"Skimbolt 1.2\"><release><id>R002"
                                                              "</id><url>u</url><name><gb>x</gb></name>"
                                                              "</release></software>");
  site.SetPage("/Skimbolt.xml", older);
  auto &secure = web.AddTlsSite();  // self-signed: the update check must not trust it
  secure.SetPage("/Skimbolt.xml", older);
  struct TCase {
    std::string url;
    std::vector<std::string> dialogs;
    int contentId;
  };
  const TCase cases[] = {
      {"", {"NoServerUpdateDlg"}, 8807},                                             // no server: said so, no request
      {site.Url("/Skimbolt.xml"), {"VerifyUpdateDlg", "NoUpdateDlg"}, 3070},         // only an older release
      {"http://127.0.0.1:9/Skimbolt.xml", {"VerifyUpdateDlg", "ErrorUpdateDlg"}, 601},  // nobody listens
      {secure.Url("/Skimbolt.xml"), {"VerifyUpdateDlg", "ErrorUpdateDlg"}, 8814},    // certificate refused
  };
  for (const TCase &c : cases) {
    engine->Options().SetParameter("UpdateDescriptorURL", c.url);
    TModalScript script;
    QString content;
    bool ribbonOffDuringCheck = c.dialogs.size() == 1;  // nothing runs without a server
    if (c.dialogs.size() > 1)
      script.Then([&](QWidget &) { ribbonOffDuringCheck = !window->Action(TAction::Option)->isEnabled(); });
    script.Then([&](QWidget &d) {
      content = Content(d);
      Click(d, "TaskButton1");
    });
    window->Action(TAction::Update)->trigger();
    EXPECT_TRUE(script.Done()) << c.url;
    EXPECT_EQ(script.Seen(), c.dialogs) << c.url;
    // The certificate's text carries the TLS library's reason after its own words.
    const QString expected = DialogText(c.contentId);
    EXPECT_TRUE(content == expected || content.startsWith(expected.section(QStringLiteral("%s"), 0, 0)))
        << c.url << ": " << content.toStdString();
    EXPECT_TRUE(ribbonOffDuringCheck) << c.url;
    EXPECT_TRUE(window->Action(TAction::Option)->isEnabled()) << c.url;
  }
  EXPECT_EQ(secure.GetCount("/Skimbolt.xml"), 0u);
  EXPECT_EQ(site.GetCount("/Skimbolt.xml"), 1u);

  // The silent check shows nothing but the status bar's busy text.
  engine->Options().SetParameter("UpdateDescriptorURL", site.Url("/Skimbolt.xml"));
  TModalScript none;
  window->Updates().CheckForUpdates(false);
  EXPECT_TRUE(none.Seen().empty());
  EXPECT_EQ(site.GetCount("/Skimbolt.xml"), 2u);
  EXPECT_NE(window->StateField()->text(), Label(600));  // cleared at the end
  // Nothing downloaded: the close query lets the window close.
  EXPECT_TRUE(window->Updates().QueryClose());
}

// A new user's very first start, settings folder empty: the start-up checks
// run as in the program and show no installation step, no welcome and no
// version history (only a warning about the machine may come, and is closed).
TEST_F(MainWindowDialogsTest, VeryFirstStartShowsTheWindowAlone) {
  window.reset();
  engine.reset();
  QTemporaryDir empty;
  engine = std::make_unique<TGuiEngine>(empty.path().toStdString());
  ASSERT_EQ(engine->Options().GetString("Version"), "first launch");
  window = std::make_unique<TMainWindow>(*engine, true);
  window->SetStartupChecks(true);
  TModalScript script;
  for (int i = 0; i < 6; ++i) script.Then([](QWidget &d) { static_cast<QDialog &>(d).reject(); });
  window->show();
  ASSERT_TRUE(WaitFor([&] { return engine->Options().GetString("Version") == CurrentVersionText(); }));
  // Time for a dialog that would follow to open.
  WaitFor([] { return false; }, std::chrono::milliseconds(600));
  for (const std::string &name : script.Seen())
    EXPECT_TRUE(name == "ResolutionDlg" || name == "MonoProcWarningDlg") << name;
  EXPECT_EQ(window->windowTitle().toStdString(), std::string(kProductVersionText));
  window.reset();
  engine.reset();
}

TEST_F(MainWindowDialogsTest, FirstStartRunsTheSetupStepOnce) {
  engine->Options().SetParameter("Version", std::string("Skimbolt 0.9"));
  engine->Options().SetParameter("AutoUpdate", false);
  TModalScript script;
  script.Then([](QWidget &) {});                                        // the setup progress
  script.Then([](QWidget &d) { Click(d, "TaskButton1"); });             // welcome
  script.Then([](QWidget &d) { static_cast<QDialog &>(d).reject(); });  // version history
  window->Updates().RunStartupChecks();
  ASSERT_GE(script.Seen().size(), 2u);
  EXPECT_EQ(script.Seen()[0], "UpdateUpdateDlg");
  EXPECT_EQ(script.Seen()[1], "SuccessUpdateDialog");
  EXPECT_EQ(engine->Options().GetString("Version"), CurrentVersionText());
  TModalScript again;
  window->Updates().RunStartupChecks();
  EXPECT_TRUE(again.Seen().empty());
}

}  // namespace
