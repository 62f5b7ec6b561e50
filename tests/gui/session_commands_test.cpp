// The session, clipboard and export commands through the real main window:
// file dialogs and task dialogs answered as a user would, the system
// clipboard, the recent-sessions pane and the files the exports write.

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "adapters/GuiEngine.h"
#include "adapters/QtSessionUi.h"
#include "analysis/im/ImResults.h"
#include "catalog/MessageCatalog.h"
#include "config/Options.h"
#include "config/RecentSessions.h"
#include "crawl/CrawlDriver.h"
#include "crawl/SiteList.h"
#include "engine/Engine.h"
#include "export/ExportGrid.h"
#include "export/ExportOperations.h"
#include "export/HTFTemplate.h"
#include "GuiTestEnvironment.h"
#include "language/GuiText.h"
#include "LoopbackWeb.h"
#include "MainWindowFixture.h"
#include "ModalScript.h"
#include "session/SessionOperations.h"
#include "TestFiles.h"
#include "widgets/Ribbon.h"
#include "window/ActionTable.h"
#include "window/MainWindow.h"
#include "window/SessionCommands.h"

using namespace std::chrono_literals;
using namespace skimbolt;
using namespace skimbolt::gui;
using skimbolt::guitest::Click;
using skimbolt::guitest::TModalScript;
using skimbolt::guitest::WaitFor;
using skimbolt::testing::ReadFileBytes;
using skimbolt::testing::UnzippedMember;

namespace {

class SessionCommandsTest : public guitest::TWalkingWindowFixture {
 protected:
  void Configure(TOptions &o) override {
    TWalkingWindowFixture::Configure(o);
    o.SetParameter("FavoriteDir", FilesFolder());
  }

  std::vector<std::string> Captions() const {
    std::vector<std::string> captions;
    for (std::size_t i = 0; i < engine->Sites().Count(); ++i) captions.push_back(engine->Sites().Row(i).Caption);
    return captions;
  }
  void SelectRow(int row) {
    QTreeView *view = window->SiteReportView();
    view->selectionModel()->select(view->model()->index(row, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
  // Runs a command to its end (its dialogs answered by `script`).
  void Run(TAction action, TModalScript &script) {
    ASSERT_TRUE(window->Action(action)->isEnabled()) << ActionSpec(action).Name;
    window->Action(action)->trigger();
    EXPECT_TRUE(WaitFor([&] { return script.Done() && !window->Session().Busy(); }, 10s));
  }
  // The recent-sessions pane's entries, as the file names of their
  // accessible names (a date may follow).
  QStringList RecentEntries() const {
    QStringList names;
    for (auto *button : window->Ribbon()->ApplicationMenu()->findChildren<QToolButton *>()) {
      const QString name = button->accessibleName();
      if (const qsizetype end = name.indexOf(QStringLiteral(".vorx")); end > 0) names << name.left(end + 5);
    }
    return names;
  }
};

// A file dialog step: the file typed and the dialog accepted.
TModalScript::TStep ChooseFile(const std::string &path, bool expectSave) {
  return [path, expectSave](QWidget &d) {
    auto *dialog = qobject_cast<QFileDialog *>(&d);
    ASSERT_NE(dialog, nullptr) << d.objectName().toStdString();
    EXPECT_EQ(dialog->acceptMode(), expectSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Typed in the file name box, then accepted with the dialog's own checks.
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(QString::fromStdString(path));
    static_cast<QDialog *>(dialog)->accept();
    EXPECT_FALSE(dialog->isVisible());
  };
}

TEST(QtNameFilters, OfferEveryPatternInBothLetterCases) {
  EXPECT_EQ(QtNameFilters("Session file (*.vorx)|*.VORX"), QStringList{QStringLiteral("Session file (*.vorx) (*.VORX *.vorx)")});
  EXPECT_EQ(QtNameFilters("Text|*.txt|All|*.*"),
            (QStringList{QStringLiteral("Text (*.txt *.TXT)"), QStringLiteral("All (*.*)")}));
  EXPECT_TRUE(QtNameFilters("").isEmpty());
}

TEST_F(SessionCommandsTest, SaveNewOpenAndTheRecentPane) {
  loopback::LoopbackWeb web;
  const std::string first = web.AddSite().Url("/");
  const std::string second = web.AddSite().Url("/");
  ASSERT_TRUE(window->AddSiteQuietly(QString::fromStdString(first)));
  ASSERT_TRUE(window->AddSiteQuietly(QString::fromStdString(second)));
  engine->Options().SetParameter("SaveWarningMode", std::int32_t{0});
  engine->Options().SetParameter("OpenWarningMode", std::int32_t{0});

  // Save as: the name without its extension gets ".vorx"; the settings question.
  {
    TModalScript script;
    script.Then(ChooseFile(PathOf("walk"), true));
    script.Then([](QWidget &d) { Click(d, "CommandLink100"); });
    Run(TAction::SaveSessionAs, script);
    EXPECT_EQ(script.Seen(), (std::vector<std::string>{"SaveDialog", "SaveSessionDlg"}));
  }
  const std::string saved = PathOf("walk.vorx");
  ASSERT_TRUE(std::filesystem::exists(saved));
  EXPECT_EQ(window->Session().Operations().CurrentFile(), saved);
  EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral("walk.vorx")));
  EXPECT_EQ(RecentEntries(), QStringList{QStringLiteral("walk.vorx")});
  EXPECT_EQ(engine->Options().GetString("FavoriteDir"), files.path().toStdString() + "/");

  // New: the close question, then an empty session without a file.
  {
    TModalScript script;
    script.Then([](QWidget &d) { Click(d, "TaskButton6"); });
    Run(TAction::NewSession, script);
    EXPECT_EQ(script.Seen(), std::vector<std::string>{"CloseSessionDlg"});
  }
  EXPECT_EQ(engine->Sites().Count(), 0u);
  EXPECT_TRUE(window->Session().Operations().CurrentFile().empty());

  // Open: the file dialog, the settings question (sites only); the rows show.
  {
    TModalScript script;
    script.Then(ChooseFile(saved, false));
    script.Then([](QWidget &d) { Click(d, "CommandLink101"); });
    Run(TAction::OpenSession, script);
    EXPECT_EQ(script.Seen(), (std::vector<std::string>{"OpenDialog", "OpenSessionDlg"}));
  }
  EXPECT_EQ(Captions(), (std::vector<std::string>{first, second}));
  EXPECT_EQ(window->SiteReportView()->model()->rowCount(), 2);
  EXPECT_EQ(window->Session().Operations().CurrentFile(), saved);

  // Save: to the current file without a dialog.
  std::filesystem::remove(saved);
  engine->Options().SetParameter("SaveWarningMode", std::int32_t{2});
  {
    TModalScript script;
    Run(TAction::SaveSession, script);
    EXPECT_TRUE(script.Seen().empty());
  }
  EXPECT_TRUE(std::filesystem::exists(saved));

  // The recent pane opens its entry after the close question.
  engine->Options().SetParameter("OpenWarningMode", std::int32_t{2});
  {
    TModalScript script;
    script.Then([](QWidget &d) { Click(d, "TaskButton6"); });
    Run(TAction::NewSession, script);
  }
  ASSERT_EQ(engine->Sites().Count(), 0u);
  auto recentButton = [&]() -> QToolButton * {
    for (auto *button : window->Ribbon()->ApplicationMenu()->findChildren<QToolButton *>())
      if (button->accessibleName().startsWith(QStringLiteral("walk.vorx"))) return button;
    return nullptr;
  };
  ASSERT_NE(recentButton(), nullptr);
  recentButton()->click();
  EXPECT_TRUE(WaitFor([&] { return engine->Sites().Count() == 2; }, 5s));
  EXPECT_EQ(window->Session().Operations().CurrentFile(), saved);

  // A recent file that has gone: the file-not-found dialog; the session and the entry stay.
  std::filesystem::remove(saved);
  {
    TModalScript script;
    script.Then([](QWidget &d) { Click(d, "TaskButton1"); });
    recentButton()->click();
    EXPECT_TRUE(WaitFor([&] { return script.Done(); }, 5s));
    EXPECT_EQ(script.Seen(), std::vector<std::string>{"ErrorOpenSessionDlg"});
  }
  EXPECT_EQ(engine->Sites().Count(), 2u);
  EXPECT_EQ(RecentEntries(), QStringList{QStringLiteral("walk.vorx")});
}

TEST_F(SessionCommandsTest, CommandLineFileOpensAndAMissingOneIsReported) {
  loopback::LoopbackWeb web;
  const std::string url = web.AddSite().Url("/");
  ASSERT_TRUE(window->AddSiteQuietly(QString::fromStdString(url)));
  engine->Options().SetParameter("SaveWarningMode", std::int32_t{1});
  engine->Options().SetParameter("OpenWarningMode", std::int32_t{2});
  {
    TModalScript script;
    script.Then(ChooseFile(PathOf("given.VORX"), true));
    Run(TAction::SaveSessionAs, script);
  }
  // A name holding the extension in another letter case is kept as it is.
  ASSERT_TRUE(std::filesystem::exists(PathOf("given.VORX")));
  window->Session().Operations().ResetSession();
  ASSERT_EQ(engine->Sites().Count(), 0u);

  // As a file manager passes it: a file URL.
  EXPECT_TRUE(window->Session().OpenFromCommandLine(QUrl::fromLocalFile(QString::fromStdString(PathOf("given.VORX"))).toString()));
  EXPECT_EQ(Captions(), std::vector<std::string>{url});

  // A file that is not there: the file-not-found dialog, the session kept.
  TModalScript script;
  script.Then([](QWidget &d) { Click(d, "TaskButton1"); });
  EXPECT_FALSE(window->Session().OpenFromCommandLine(QString::fromStdString(PathOf("missing.vorx"))));
  EXPECT_EQ(script.Seen(), std::vector<std::string>{"ErrorOpenSessionDlg"});
  EXPECT_EQ(Captions(), std::vector<std::string>{url});

  // A file that cannot be loaded (not a session, a device): the error, and
  // the session as it was, current file included.
  {
    std::ofstream foreign(PathOf("foreign.vorx"), std::ios::binary);
    foreign << "<VORX><Signature><Manager>Other</Manager></Signature></VORX>";
  }
  for (const std::string &path : {PathOf("foreign.vorx"), std::string("/dev/zero")}) {
    TModalScript failed;
    failed.Then([](QWidget &d) { Click(d, "TaskButton6"); });
    failed.Then([](QWidget &d) { Click(d, "TaskButton1"); });
    EXPECT_FALSE(window->Session().OpenFromCommandLine(QString::fromStdString(path))) << path;
    EXPECT_EQ(failed.Seen(), (std::vector<std::string>{"CloseSessionDlg", "ErrorOpenSessionDlg"})) << path;
    EXPECT_EQ(Captions(), std::vector<std::string>{url}) << path;
    EXPECT_EQ(window->Session().Operations().CurrentFile(), PathOf("given.VORX")) << path;
  }
}

// Sites added in one step (a session opened, a list added) reach the site
// view as one inserted range, and the view then shows the session's rows.
TEST_F(SessionCommandsTest, SitesAddedInOneStepReachTheViewAsOneRange) {
  std::vector<std::string> urls;
  for (int i = 0; i < 5; ++i) urls.push_back("http://www.site" + std::to_string(i) + ".example.com/");
  ASSERT_EQ(engine->Core().AddSites(urls, false), urls.size());
  engine->Options().SetParameter("SaveWarningMode", std::int32_t{2});
  engine->Options().SetParameter("OpenWarningMode", std::int32_t{2});
  {
    TModalScript script;
    script.Then(ChooseFile(PathOf("five.vorx"), true));
    Run(TAction::SaveSessionAs, script);
  }
  window->Session().Operations().ResetSession();
  QAbstractItemModel *model = window->SiteReportView()->model();
  ASSERT_EQ(model->rowCount(), 0);

  std::vector<std::pair<int, int>> inserted;
  const auto connection = QObject::connect(model, &QAbstractItemModel::rowsInserted,
                                           [&](const QModelIndex &, int first, int last) {
                                             inserted.push_back({first, last});
                                           });
  ASSERT_TRUE(window->Session().OpenFromCommandLine(QString::fromStdString(PathOf("five.vorx"))));
  EXPECT_EQ(inserted, (std::vector<std::pair<int, int>>{{0, 4}}));
  EXPECT_EQ(Captions(), urls);
  ASSERT_EQ(model->rowCount(), 5);
  EXPECT_EQ(model->index(4, 0).data().toString(), QString::fromStdString(urls[4]));

  // More, of which one is known already: the new ones as one range after the others.
  inserted.clear();
  EXPECT_EQ(engine->Core().AddSites({"http://www.new1.example.com/", urls[0], "http://www.new2.example.com/"}, false),
            2u);
  EXPECT_EQ(inserted, (std::vector<std::pair<int, int>>{{5, 6}}));
  EXPECT_EQ(model->rowCount(), 7);
  EXPECT_EQ(model->index(6, 0).data().toString(), QStringLiteral("http://www.new2.example.com/"));
  QObject::disconnect(connection);
}

TEST_F(SessionCommandsTest, CopyCutAndPasteThroughTheSystemClipboard) {
  loopback::LoopbackWeb web;
  std::vector<std::string> urls;
  for (int i = 0; i < 3; ++i) {
    urls.push_back(web.AddSite().Url("/"));
    ASSERT_TRUE(window->AddSiteQuietly(QString::fromStdString(urls.back())));
  }
  QClipboard *clipboard = QGuiApplication::clipboard();
  clipboard->clear();

  SelectRow(0);
  {
    TModalScript script;
    Run(TAction::CopySite, script);
  }
  const QString copied = clipboard->text();
  EXPECT_TRUE(copied.contains(QString::fromStdString(urls[0])));
  EXPECT_FALSE(copied.contains(QString::fromStdString(urls[1])));
  EXPECT_EQ(Captions(), urls);

  SelectRow(1);
  {
    TModalScript script;
    Run(TAction::CutSite, script);
  }
  EXPECT_TRUE(clipboard->text().contains(QString::fromStdString(urls[1])));
  EXPECT_EQ(Captions(), (std::vector<std::string>{urls[0], urls[2]}));
  EXPECT_EQ(window->SiteReportView()->model()->rowCount(), 2);

  // Pasted at the first selected row, the selection cleared.
  SelectRow(0);
  {
    TModalScript script;
    Run(TAction::PasteSite, script);
    EXPECT_TRUE(script.Seen().empty());
  }
  EXPECT_EQ(Captions(), (std::vector<std::string>{urls[1], urls[0], urls[2]}));
  EXPECT_TRUE(window->SiteReportView()->selectionModel()->selectedRows().isEmpty());

  // Text that is no session document: the notice, nothing added.
  clipboard->setText(QStringLiteral("just some words"));
  {
    TModalScript script;
    script.Then([](QWidget &d) { Click(d, "TaskButton1"); });
    Run(TAction::PasteSite, script);
    EXPECT_EQ(script.Seen(), std::vector<std::string>{"NonPastableDatasDlg"});
  }
  EXPECT_EQ(engine->Sites().Count(), 3u);

  // The site list as text on the clipboard, with its notice.
  engine->Options().SetParameter("AlertOnPastedDatas", true);
  {
    TModalScript script;
    script.Then([](QWidget &d) { Click(d, "TaskButton1"); });
    Run(TAction::ExportSiteAsClipBoard, script);
    EXPECT_EQ(script.Seen(), std::vector<std::string>{"PastedDatasDlg"});
  }
  EXPECT_EQ(clipboard->text(), QString::fromStdString(urls[1] + "\r\n" + urls[0] + "\r\n" + urls[2] + "\r\n"));
}

TEST_F(SessionCommandsTest, ImExportsAfterALoopbackWalk) {
  loopback::LoopbackWeb web;
  auto &site = web.AddSite();
  site.SetPage("/", loopback::LoopbackPage::Html("<a href=\"/a\">a</a> <a href=\"skype:first.contact?call\">call</a>"));
  site.SetPage("/a", loopback::LoopbackPage::Html("<a href=\"xmpp:second@jabber.example.org\">x</a>"));
  ASSERT_TRUE(window->AddSiteQuietly(QString::fromStdString(site.Url("/"))));
  {
    TModalScript script;
    script.Then([](QWidget &d) { Click(d, "TaskButton1"); });
    ASSERT_TRUE(guitest::ExecuteToTheEnd(*window, *engine, script));
  }
  ASSERT_EQ(engine->Ims().Count(), 2u);
  EXPECT_TRUE(WaitFor([&] { return window->Action(TAction::ExportMailAsSimpleXLS)->isEnabled(); }, 2s));

  // The workbook: ".xlsx" appended, one row per identifier.
  {
    TModalScript script;
    script.Then(ChooseFile(PathOf("ims"), true));
    Run(TAction::ExportMailAsSimpleXLS, script);
    EXPECT_EQ(script.Seen(), std::vector<std::string>{"SaveDialog"});
  }
  const std::string workbook = PathOf("ims.xlsx");
  ASSERT_TRUE(std::filesystem::exists(workbook));
  const std::string strings = UnzippedMember(workbook, "xl/sharedStrings.xml");
  EXPECT_NE(strings.find("first.contact"), std::string::npos) << strings;
  EXPECT_NE(strings.find("second@jabber.example.org"), std::string::npos) << strings;

  // The comma-separated template with the simple report.
  {
    TModalScript script;
    script.Then(ChooseFile(PathOf("ims.csv"), true));
    bool ok = false;
    QTimer::singleShot(0, window.get(), [&] {
      ok = window->Session().Exports().ExportMailAsHTF(TImReport::Simple, kHTFCommaSeparated);
    });
    EXPECT_TRUE(WaitFor([&] { return script.Done() && ok; }, 10s));
  }
  const std::string csv = ReadFileBytes(PathOf("ims.csv"));
  EXPECT_NE(csv.find("first.contact"), std::string::npos) << csv;
  EXPECT_NE(csv.find("second@jabber.example.org"), std::string::npos) << csv;
  EXPECT_GE(std::count(csv.begin(), csv.end(), '\n'), 3) << csv;  // the heading and two rows

  // The text export, and a file that cannot be written: the export error.
  {
    TModalScript script;
    script.Then(ChooseFile(PathOf("ims.txt"), true));
    Run(TAction::ExportMailAsText, script);
  }
  const std::string text = ReadFileBytes(PathOf("ims.txt"));
  EXPECT_NE(text.find("skype:first.contact\r\n"), std::string::npos) << text;
  {
    TModalScript script;
    script.Then(ChooseFile(PathOf("no-such-folder/ims.xml"), true));
    script.Then([](QWidget &d) { Click(d, "TaskButton1"); });
    Run(TAction::ExportMailAsXML, script);
    EXPECT_EQ(script.Seen().size(), 2u);
  }
  EXPECT_FALSE(std::filesystem::exists(PathOf("no-such-folder/ims.xml")));
}

TEST_F(SessionCommandsTest, TheRibbonIsOffWhileACommandWorks) {
  loopback::LoopbackWeb web;
  ASSERT_TRUE(window->AddSiteQuietly(QString::fromStdString(web.AddSite().Url("/"))));
  bool sawDisabled = false;
  TModalScript script;
  script.Then([&](QWidget &d) {
    sawDisabled = !window->Action(TAction::AddSite)->isEnabled() && !window->Action(TAction::OpenSession)->isEnabled();
    auto *dialog = qobject_cast<QFileDialog *>(&d);
    ASSERT_NE(dialog, nullptr);
    dialog->reject();
  });
  Run(TAction::SaveSessionAs, script);
  EXPECT_TRUE(sawDisabled);
  EXPECT_TRUE(window->Action(TAction::AddSite)->isEnabled());
  EXPECT_TRUE(window->Session().Operations().CurrentFile().empty());
}

}  // namespace
