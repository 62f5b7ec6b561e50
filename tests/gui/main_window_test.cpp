// The real main window driven as a user would: a site added through the
// dialog, a walk of the loopback web with live rows, Stop with its
// confirmation, the end report, closing during a walk, the language switch
// and the action states of each phase.

#include <gtest/gtest.h>
#include <sched.h>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTreeView>
#include <QToolButton>
#include <QTreeWidget>
#include <QToolTip>
#include <QStatusBar>
#include <QHelpEvent>

#include <iostream>
#include <memory>
#include <string>

#include "adapters/GuiEngine.h"
#include "analysis/im/ImResults.h"
#include "catalog/MakerPages.h"
#include "catalog/MessageCatalog.h"
#include "config/OptionAssignment.h"
#include "config/Options.h"
#include "crawl/CrawlDriver.h"
#include "crawl/SiteList.h"
#include "crawl/SiteWalkerCapabilities.h"
#include "DemoSettings.h"
#include "dialogs/OptionsDialog.h"
#include "engine/Engine.h"
#include "GuiTestEnvironment.h"
#include "language/GuiText.h"
#include "LoopbackWeb.h"
#include "MainWindowFixture.h"
#include "ModalScript.h"
#include "models/ImListModel.h"
#include "models/SiteTableModel.h"
#include "widgets/LogBox.h"
#include "widgets/Ribbon.h"
#include "window/ActionTable.h"
#include "window/MainWindow.h"

using namespace std::chrono_literals;
using namespace skimbolt;
using namespace skimbolt::gui;
using skimbolt::guitest::Click;
using skimbolt::guitest::TModalScript;
using skimbolt::guitest::TRecordingUrlOpener;
using skimbolt::guitest::WaitFor;

namespace {

// A site whose start page links two IM pages and one page that answers late,
// so that a walk is still running while the first results show.
void BuildSlowSite(loopback::LoopbackSite &site, std::chrono::milliseconds delay) {
  site.SetPage("/", loopback::LoopbackPage::Html(
                        "<a href=\"/a\">a</a> <a href=\"/b\">b</a> <a href=\"/slow\">slow</a>"
                        " <a href=\"skype:first.contact?call\">call</a>"));
  site.SetPage("/a", loopback::LoopbackPage::Html("<a href=\"skype:second.contact?chat\">x</a>"));
  site.SetPage("/b", loopback::LoopbackPage::Html("<a href=\"xmpp:third@jabber.example.org\">x</a>"));
  loopback::LoopbackPage slow = loopback::LoopbackPage::Html("<a href=\"skype:late.contact?call\">late</a>");
  slow.headerDelay = loopback::Millis(delay.count());
  site.SetPage("/slow", slow);
}

class MainWindowTest : public guitest::TWalkingWindowFixture {
 protected:
  void Configure(TOptions &o) override {
    TWalkingWindowFixture::Configure(o);
    o.SetParameter("AgentReadTimeOut", std::int32_t{60000});
    o.SetParameter("LoggingVerbose", std::int32_t{1});
  }

  bool Enabled(TAction a) { return window->Action(a)->isEnabled(); }
  void SelectRow(int row) {
    QTreeView *view = window->SiteReportView();
    view->selectionModel()->select(view->model()->index(row, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
  // Adds `url` through the site dialog (OK), answering URL errors with OK
  // and then cancelling.
  void AddThroughDialog(TModalScript &script, const QString &url) {
    script.Then([url](QWidget &d) {
      auto *box = d.findChild<QComboBox *>(QStringLiteral("URLValue"));
      ASSERT_NE(box, nullptr);
      box->setEditText(url);
      Click(d, "OKButton");
    });
  }
  // Edit on the first row, the site dialog given `url` and accepted.
  void EditFirstSiteTo(const QString &url) {
    SelectRow(0);
    TModalScript script;
    AddThroughDialog(script, url);
    window->Action(TAction::EditSite)->trigger();
  }
};

TEST_F(MainWindowTest, AddWalkLiveStopAndReport) {
  loopback::LoopbackWeb web;
  auto &site = web.AddSite();
  BuildSlowSite(site, 4000ms);
  const QString url = ToQ(site.Url("/"));

  // Idle with an empty session.
  EXPECT_TRUE(Enabled(TAction::AddSite));
  EXPECT_FALSE(Enabled(TAction::Execute));
  EXPECT_FALSE(Enabled(TAction::Stop));
  EXPECT_FALSE(Enabled(TAction::EditSite));
  EXPECT_EQ(window->StateField()->text(), Label(3202));

  // A refused address (no dot in the host) shows the URL error and the dialog
  // comes back with what was typed; the second try is accepted.
  TModalScript script;
  AddThroughDialog(script, QStringLiteral("http://nodot/"));
  script.Then([](QWidget &d) { Click(d, "TaskButton1"); });
  script.Then([url](QWidget &d) {
    auto *box = d.findChild<QComboBox *>(QStringLiteral("URLValue"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->currentText(), QStringLiteral("http://nodot/"));
    box->setEditText(url);
    Click(d, "OKButton");
  });
  window->Action(TAction::AddSite)->trigger();
  EXPECT_TRUE(script.Done());
  ASSERT_EQ(script.Seen().size(), 3u);
  EXPECT_EQ(script.Seen()[1], "URLErrorDlg");
  ASSERT_EQ(engine->Sites().Count(), 1u);
  EXPECT_EQ(engine->Sites().Item(0).URL, site.Url("/"));
  EXPECT_TRUE(Enabled(TAction::Execute));
  EXPECT_TRUE(Enabled(TAction::EditSite));  // the added row is selected

  // Execute: rows and identifiers come in while the slow page holds the walk.
  QAbstractItemModel *sites = window->SiteReportView()->model();
  QAbstractItemModel *ims = window->ImModel();
  window->Action(TAction::Execute)->trigger();
  ASSERT_TRUE(Driver().SessionRunning());
  EXPECT_TRUE(WaitFor([&] { return ims->rowCount() >= 3; }));
  EXPECT_TRUE(Driver().SessionRunning());
  EXPECT_EQ(sites->index(0, 9).data().toString(), ToQ(SiteStateText(1)));  // walking
  EXPECT_TRUE(WaitFor([&] { return window->StateField()->text() == Label(3082); }));
  EXPECT_TRUE(WaitFor([&] { return window->FoundField()->text() == QString::number(ims->rowCount()) + Label(3081); }));
  // Walking: Stop on, Execute and Copy off, Save as stays on, Edit opens read-only.
  EXPECT_TRUE(Enabled(TAction::Stop));
  EXPECT_FALSE(Enabled(TAction::Execute));
  EXPECT_FALSE(Enabled(TAction::CopySite));
  EXPECT_FALSE(Enabled(TAction::AddSite));
  EXPECT_FALSE(Enabled(TAction::Option));
  EXPECT_TRUE(Enabled(TAction::SaveSessionAs));
  SelectRow(0);
  TModalScript readOnly;
  readOnly.Then([](QWidget &d) {
    EXPECT_TRUE(d.windowTitle().endsWith(Label(413)));
    auto *ok = d.findChild<QAbstractButton *>(QStringLiteral("OKButton"));
    ASSERT_NE(ok, nullptr);
    EXPECT_FALSE(ok->isEnabled());
    Click(d, "CancelButton");
  });
  window->Action(TAction::EditSite)->trigger();
  EXPECT_TRUE(readOnly.Done());

  // Stop, answered No first: the walk goes on.
  TModalScript no;
  no.Then([](QWidget &d) { Click(d, "TaskButton7"); });
  window->Action(TAction::Stop)->trigger();
  EXPECT_EQ(no.Seen(), std::vector<std::string>{"StopConfirmDlg"});
  EXPECT_TRUE(Driver().SessionRunning());

  // Stop, answered Yes: the report counts what the views show.
  TModalScript yes;
  QString report;
  bool helpDuringStop = false, executeDuringStop = true;
  yes.Then([](QWidget &d) { Click(d, "TaskButton6"); });
  yes.Then([&](QWidget &d) {
    report = d.findChild<QLabel *>(QStringLiteral("TaskContent"))->text();
    helpDuringStop = Enabled(TAction::Help);
    executeDuringStop = Enabled(TAction::AddSite);
    Click(d, "TaskButton1");
  });
  window->Action(TAction::Stop)->trigger();
  EXPECT_EQ(yes.Seen(), (std::vector<std::string>{"StopConfirmDlg", "EndTaskDialog"}));
  EXPECT_FALSE(Driver().SessionRunning());
  EXPECT_TRUE(Driver().SessionAborted());
  const long long pages = engine->Sites().Item(0).PagesScanned;
  EXPECT_EQ(report, DialogText(3090, {1, pages, engine->Ims().Count()}));
  EXPECT_TRUE(helpDuringStop);
  EXPECT_FALSE(executeDuringStop);
  // The state says the session is interrupted, and its tip names the ways on.
  EXPECT_EQ(window->StateField()->text(), Label(8506));
  EXPECT_TRUE(window->StateField()->isEnabled());
  const QString tip = window->StateField()->toolTip();
  EXPECT_TRUE(tip.contains(Label(3023))) << tip.toStdString();
  EXPECT_TRUE(tip.contains(Label(3016))) << tip.toStdString();

  // After a user Stop: adding, pasting, cutting, deleting and Execute stay off.
  SelectRow(0);
  EXPECT_FALSE(Enabled(TAction::AddSite));
  EXPECT_FALSE(Enabled(TAction::PasteSite));
  EXPECT_FALSE(Enabled(TAction::CutSite));
  EXPECT_FALSE(Enabled(TAction::DeleteSite));
  EXPECT_FALSE(Enabled(TAction::Execute));
  EXPECT_TRUE(Enabled(TAction::EditSite));
  EXPECT_TRUE(Enabled(TAction::CopySite));
  EXPECT_FALSE(Enabled(TAction::Stop));

  // The log holds the banners and one line per analysed page.
  const TLogBox *log = window->LogBox();
  ASSERT_GE(log->LineCount(), 6u);
  EXPECT_EQ(log->Line(1), Label(3137));
  EXPECT_EQ(log->Line(log->LineCount() - 2), Label(3138));
}

TEST_F(MainWindowTest, WalkEndingByItselfShowsTheReportOnce) {
  loopback::LoopbackWeb web;
  auto &site = web.AddSite();
  BuildSlowSite(site, 10ms);
  ASSERT_TRUE(window->AddSiteQuietly(ToQ(site.Url("/"))));
  TModalScript script;
  QString report;
  script.Then([&](QWidget &d) {
    report = d.findChild<QLabel *>(QStringLiteral("TaskContent"))->text();
    Click(d, "TaskButton1");
  });
  window->Action(TAction::Execute)->trigger();
  EXPECT_TRUE(WaitFor([&] { return script.Done() && !Driver().SessionStopping() && !Driver().SessionRunning(); }));
  EXPECT_TRUE(WaitFor([&] { return Enabled(TAction::AddSite); }, std::chrono::seconds(2)));
  EXPECT_EQ(script.Seen(), std::vector<std::string>{"EndTaskDialog"});
  EXPECT_EQ(engine->Ims().Count(), 4u);
  EXPECT_EQ(report, DialogText(3090, {1, 4, 4}));
  EXPECT_FALSE(Driver().SessionAborted());
  // A walk that ended by itself leaves Execute off only for want of queued
  // sites; adding stays possible.
  EXPECT_TRUE(Enabled(TAction::AddSite));
}

TEST_F(MainWindowTest, ClosingDuringAWalkAsksOnceAndNeverHangs) {
  loopback::LoopbackWeb web;
  for (int i = 0; i < 5; ++i) {
    auto &site = web.AddSite();
    BuildSlowSite(site, 20000ms);
    ASSERT_TRUE(window->AddSiteQuietly(ToQ(site.Url("/"))));
  }
  window->Action(TAction::Execute)->trigger();
  ASSERT_TRUE(WaitFor([&] { return engine->Ims().Count() >= 3; }));
  ASSERT_TRUE(Driver().SessionRunning());
  TModalScript script;
  script.Then([](QWidget &d) { Click(d, "TaskButton6"); });
  const auto begin = std::chrono::steady_clock::now();
  EXPECT_TRUE(window->close());
  EXPECT_LT(std::chrono::steady_clock::now() - begin, 15s);
  // Only the close-session question: no stop confirmation, no report.
  EXPECT_EQ(script.Seen(), std::vector<std::string>{"CloseSessionDlg"});
  EXPECT_FALSE(Driver().SessionRunning());
  EXPECT_EQ(Driver().AttachedWalkerCount(), 0u);
  window.reset();
  engine.reset();
}

TEST_F(MainWindowTest, ClosingWithAnEmptySessionAsksNothing) {
  TModalScript script;
  EXPECT_TRUE(window->close());
  EXPECT_TRUE(script.Seen().empty());
}

TEST_F(MainWindowTest, EditingWithARefusedAddressKeepsTheSite) {
  ASSERT_TRUE(window->AddSiteQuietly(QStringLiteral("http://127.0.0.9:1/start")));
  SelectRow(0);
  TModalScript script;
  AddThroughDialog(script, QStringLiteral("http://nodot/"));
  script.Then([](QWidget &d) { Click(d, "TaskButton1"); });  // the URL error
  script.Then([](QWidget &d) { Click(d, "CancelButton"); });
  window->Action(TAction::EditSite)->trigger();
  ASSERT_EQ(engine->Sites().Count(), 1u);
  EXPECT_EQ(engine->Sites().Item(0).URL, "http://127.0.0.9:1/start");

  // Accepted: the row is replaced in place, not duplicated.
  ASSERT_TRUE(window->AddSiteQuietly(QStringLiteral("http://127.0.0.10:1/")));
  EditFirstSiteTo(QStringLiteral("http://127.0.0.11:1/other"));
  ASSERT_EQ(engine->Sites().Count(), 2u);
  EXPECT_EQ(engine->Sites().Item(0).URL, "http://127.0.0.11:1/other");
  EXPECT_EQ(engine->Sites().Item(1).URL, "http://127.0.0.10:1/");
}

// An address with an accented letter (UTF-8, from a page or the clipboard)
// is shown right in the site dialog and stays as it was when the user
// accepts it unchanged; an edited one is what the user typed.
TEST_F(MainWindowTest, EditingKeepsAnAddressLeftAsShown) {
  const std::string written = "http://127.0.0.12:1/caf\xc3\xa9";
  ASSERT_TRUE(engine->Core().Driver().AddSite(false, true, false, -1, 0, *CreateCapabilities(engine->Options()), written));
  SelectRow(0);
  TModalScript unchanged;
  QString shown;
  unchanged.Then([&shown](QWidget &d) {
    auto *box = d.findChild<QComboBox *>(QStringLiteral("URLValue"));
    ASSERT_NE(box, nullptr);
    shown = box->currentText();
    Click(d, "OKButton");
  });
  window->Action(TAction::EditSite)->trigger();
  EXPECT_EQ(shown, QStringLiteral("http://127.0.0.12:1/caf\u00e9"));
  ASSERT_EQ(engine->Sites().Count(), 1u);
  EXPECT_EQ(engine->Sites().Item(0).URL, written);

  EditFirstSiteTo(QStringLiteral("http://127.0.0.12:1/caf\u00e9s"));
  ASSERT_EQ(engine->Sites().Count(), 1u);
  EXPECT_EQ(engine->Sites().Item(0).URL, "http://127.0.0.12:1/caf\xc3\xa9s");
}

TEST_F(MainWindowTest, DeletionFollowsTheAlertRuleAndTheCaptionCountsSites) {
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(window->AddSiteQuietly(QStringLiteral("http://127.0.0.%1:1/").arg(20 + i)));
  SelectRow(0);
  EXPECT_EQ(window->Action(TAction::DeleteSite)->text(), Caption(3031));
  window->SiteReportView()->selectionModel()->select(window->SiteReportView()->model()->index(1, 0),
                                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
  EXPECT_EQ(window->Action(TAction::DeleteSite)->text(), Caption(3097));

  // Checking the box and answering No keeps asking; the sites stay.
  TModalScript no;
  no.Then([](QWidget &d) {
    auto *box = d.findChild<QAbstractButton *>(QStringLiteral("TaskVerification"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    box->click();
    Click(d, "TaskButton7");
  });
  window->Action(TAction::DeleteSite)->trigger();
  EXPECT_EQ(engine->Sites().Count(), 3u);
  EXPECT_TRUE(engine->Options().GetBool("AlertOnDeletion"));

  // Checking it and answering Yes deletes and silences the question.
  TModalScript yes;
  yes.Then([](QWidget &d) {
    d.findChild<QAbstractButton *>(QStringLiteral("TaskVerification"))->click();
    Click(d, "TaskButton6");
  });
  window->Action(TAction::DeleteSite)->trigger();
  ASSERT_EQ(engine->Sites().Count(), 1u);
  EXPECT_EQ(engine->Sites().Item(0).URL, "http://127.0.0.22:1/");
  EXPECT_FALSE(engine->Options().GetBool("AlertOnDeletion"));
  SelectRow(0);
  TModalScript silent;
  window->Action(TAction::DeleteSite)->trigger();
  EXPECT_TRUE(silent.Seen().empty());
  EXPECT_EQ(engine->Sites().Count(), 0u);
}

// Every address the window hands out goes through the desktop's opener:
// the site, its page being walked (none before a walk), the maker's help
// page and, on a double click, the first page an identifier was found on.
TEST_F(MainWindowTest, AddressesGoToTheDesktopOpener) {
  TRecordingUrlOpener opener;
  window->SetUrlOpener(opener);
  // A site address with an accented letter (from a page or the clipboard).
  ASSERT_TRUE(engine->Core().Driver().AddSite(false, true, false, -1, 0, *CreateCapabilities(engine->Options()),
                                       "http://127.0.0.40:1/st\xc3\xa4rt.html"));
  SelectRow(0);
  window->Action(TAction::Explore)->trigger();
  window->Action(TAction::ExplorePage)->trigger();
  window->Action(TAction::Help)->trigger();
  ASSERT_EQ(opener.opened.size(), 2u);
  EXPECT_EQ(opener.opened[0], "http://127.0.0.40:1/st\xc3\xa4rt.html");
  EXPECT_EQ(opener.opened[1], DecorateLink(GetCatalogText(3218), "Help"));

  engine->Ims().RecordIm("JOS\xc3\x89.here", "http://127.0.0.40:1/caf\xc3\xa9.html", TImNetwork::Skype);
  engine->Ims().RecordIm("jos\xc3\xa9.here", "http://127.0.0.40:1/second.html", TImNetwork::Skype);
  QTreeView *view = window->ImView();
  QAbstractItemModel *model = view->model();
  ASSERT_TRUE(WaitFor([&] { return model->rowCount() > 0; }));
  QModelIndex row = model->index(0, 0);
  if (model->rowCount(row) > 0) {
    // Grouped by network: the header row names no page.
    emit view->doubleClicked(row);
    EXPECT_EQ(opener.opened.size(), 2u);
    row = model->index(0, 0, row);
  }
  emit view->doubleClicked(row);
  ASSERT_EQ(opener.opened.size(), 3u);
  EXPECT_EQ(opener.opened[2], "http://127.0.0.40:1/caf\xc3\xa9.html");
  EXPECT_EQ(view->model()->data(row).toString(), QString::fromUtf8("jos\xc3\xa9.here"));
}

TEST_F(MainWindowTest, LanguageSwitchRelabelsEverythingCleanly) {
  ASSERT_TRUE(window->AddSiteQuietly(QStringLiteral("http://127.0.0.30:1/")));
  for (int language : {kFrench, kEnglish, kFrench}) {
    window->SetLanguage(language);
    EXPECT_EQ(CurrentLanguage(), language);
    const QString missing = ToQ(kMissingCatalogText);
    std::vector<QString> texts;
    for (QAction *a : window->findChildren<QAction *>()) texts.push_back(a->text());
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
      texts.push_back(b->text());
      texts.push_back(b->accessibleName());
    }
    for (QLabel *l : window->findChildren<QLabel *>()) texts.push_back(l->text());
    for (QTabBar *t : window->findChildren<QTabBar *>())
      for (int i = 0; i < t->count(); ++i) texts.push_back(t->tabText(i));
    QAbstractItemModel *sites = window->SiteReportView()->model();
    for (int c = 0; c < sites->columnCount(); ++c) texts.push_back(sites->headerData(c, Qt::Horizontal).toString());
    QTreeWidget *stats = window->StatView();
    for (int i = 0; i < stats->topLevelItemCount(); ++i) texts.push_back(stats->topLevelItem(i)->text(1));
    for (const QString &t : texts) {
      EXPECT_FALSE(t.contains(missing)) << t.toStdString();
    }
    // What is shown as is (labels, names, headers) never carries the "&&" escape.
    for (QLabel *l : window->findChildren<QLabel *>()) EXPECT_FALSE(l->text().contains(QStringLiteral("&&"))) << l->text().toStdString();
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>())
      EXPECT_FALSE(b->accessibleName().contains(QStringLiteral("&&"))) << b->accessibleName().toStdString();
    EXPECT_EQ(window->Ribbon()->Tabs()->tabText(0), Caption(3149));
    EXPECT_EQ(sites->headerData(0, Qt::Horizontal).toString(), Label(3052));
    // No column caption of the site view is cut ("Niveau" in its 40 pixels was).
    QHeaderView *header = window->SiteReportView()->header();
    for (int c = 0; c + 1 < sites->columnCount(); ++c)
      EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c)) << sites->headerData(c, Qt::Horizontal).toString().toStdString();
  }
  EXPECT_EQ(window->Ribbon()->Tabs()->tabText(0), ToQ(GetCatalogText(3149, kFrench)));
  EXPECT_EQ(engine->Options().GetInt("Language"), kFrench);
}

TEST_F(MainWindowTest, EveryControlHasAnAccessibleName) {
  window->SetLanguage(kEnglish);
  for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
    if (!b->isVisibleTo(window.get()) || b->objectName().startsWith(QStringLiteral("qt_"))) continue;
    if (b->metaObject()->className() == QStringLiteral("QTabBar")) continue;
    EXPECT_FALSE(b->accessibleName().isEmpty()) << b->metaObject()->className() << " " << b->objectName().toStdString()
                                                << " " << b->text().toStdString();
  }
  for (QAbstractItemView *v : window->findChildren<QAbstractItemView *>()) {
    if (!v->isVisibleTo(window.get())) continue;
    EXPECT_FALSE(v->accessibleName().isEmpty()) << v->metaObject()->className() << " " << v->objectName().toStdString();
  }
}

TEST_F(MainWindowTest, ViewStylesAndPanelToggles) {
  ASSERT_TRUE(window->AddSiteQuietly(QStringLiteral("http://127.0.0.31:1/")));
  for (TAction style : {TAction::ViewStyleIcon, TAction::ViewStyleSmallIcon, TAction::ViewStyleList, TAction::ViewStyleReport}) {
    window->Action(style)->trigger();
    EXPECT_TRUE(window->Action(style)->isChecked());
    EXPECT_EQ(static_cast<int>(window->SiteViewStyle()), static_cast<int>(style) - static_cast<int>(TAction::ViewStyleIcon));
  }
  // Tiles show the state under the caption; the report shows the caption alone.
  window->Action(TAction::ViewStyleIcon)->trigger();
  QAbstractItemModel *sites = window->SiteReportView()->model();
  EXPECT_EQ(sites->index(0, 0).data().toString(),
            QStringLiteral("http://127.0.0.31:1/\n") + sites->index(0, 9).data().toString());
  window->Action(TAction::ViewStyleReport)->trigger();
  EXPECT_EQ(sites->index(0, 0).data().toString(), QStringLiteral("http://127.0.0.31:1/"));
  window->Action(TAction::ShowLogForm)->trigger();
  EXPECT_FALSE(window->LogBox()->isVisible());
  EXPECT_FALSE(engine->Options().GetBool("LoggingShowBox"));
  window->Action(TAction::ShowLogForm)->trigger();
  EXPECT_TRUE(window->LogBox()->isVisible());
  window->Action(TAction::RefreshLow)->trigger();
  EXPECT_EQ(window->RefreshInterval(), 1000);
  EXPECT_TRUE(window->Action(TAction::RefreshLow)->isChecked());
  EXPECT_FALSE(window->Action(TAction::RefreshMedium)->isChecked());
}

}  // namespace

namespace {

TEST_F(MainWindowTest, PickersStoreTheirOptionAndScreenTipsFollowTheHintMode) {
  auto *picker = window->findChild<TPickerCombo *>(QStringLiteral("IMCollecting"));
  ASSERT_NE(picker, nullptr);
  engine->Options().SetParameter("FinderIMIEMode", std::int32_t{1});
  picker->showPopup();  // rebuilt from the catalog and the stored index
  EXPECT_EQ(picker->count(), 3);
  EXPECT_EQ(picker->currentIndex(), 1);
  EXPECT_EQ(picker->itemText(0), Label(2220));
  picker->hidePopup();
  emit picker->activated(2);
  EXPECT_EQ(engine->Options().GetInt("FinderIMIEMode"), 2);

  struct TCase {
    int hintMode;
    bool description;
    bool tips;
  };
  // The command buttons outside the ribbon's groups (the status bar's, the
  // application button) follow the setting too.
  window->show();
  std::vector<QToolButton *> outside;
  for (QToolButton *b : window->statusBar()->findChildren<QToolButton *>()) outside.push_back(b);
  outside.push_back(window->Ribbon()->ApplicationButton());
  ASSERT_GE(outside.size(), 8u);
  for (const TCase &c : {TCase{0, true, true}, TCase{1, false, true}, TCase{2, false, false}, TCase{0, true, true}}) {
    engine->Options().SetParameter("HintMode", std::int32_t{c.hintMode});
    window->ApplyViewOptions();
    const QString tip = window->Action(TAction::Execute)->toolTip();
    EXPECT_EQ(tip.contains(Label(3205).toHtmlEscaped()), c.description) << c.hintMode;
    EXPECT_EQ(window->Ribbon()->TipsEnabled(), c.tips) << c.hintMode;
    for (QToolButton *b : outside) {
      // A tip the button's own would replace; it stays when the button shows none.
      const QString sentinel = QStringLiteral("-");
      QToolTip::showText(window->mapToGlobal(QPoint(5, 5)), sentinel, window.get());
      QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), b->mapToGlobal(QPoint(2, 2)));
      QCoreApplication::sendEvent(b, &help);
      EXPECT_EQ(QToolTip::text() != sentinel, c.tips) << c.hintMode << " " << b->objectName().toStdString();
    }
  }
  QToolTip::hideText();
}

}  // namespace

namespace {

TEST_F(MainWindowTest, ARecentSessionWhoseFileIsGoneSaysSoAndKeepsTheSession) {
  ASSERT_TRUE(window->AddSiteQuietly(QStringLiteral("http://127.0.0.40:1/")));
  const QString gone = folder.path() + QStringLiteral("/gone/missing.vorx");
  engine->Options().RecentSessions().Add(FromQ(gone));
  window->RefreshAll();  // the pane is rebuilt because the list changed
  QToolButton *entry = nullptr;
  for (QToolButton *b : window->Ribbon()->ApplicationMenu()->findChildren<QToolButton *>())
    if (b->accessibleName() == QStringLiteral("missing.vorx")) entry = b;
  ASSERT_NE(entry, nullptr);
  TModalScript script;
  QString instruction;
  script.Then([&](QWidget &d) {
    instruction = d.findChild<QLabel *>(QStringLiteral("TaskInstruction"))->text();
    Click(d, "TaskButton1");
  });
  entry->click();
  EXPECT_EQ(script.Seen(), std::vector<std::string>{"ErrorOpenSessionDlg"});
  EXPECT_EQ(instruction, DialogText(5027));
  EXPECT_EQ(engine->Sites().Count(), 1u);  // nothing else changed
}

}  // namespace

namespace {

// The demo as a new user meets it: every option at its default but for the
// demo's walking pace, on the processors the process may use and on its
// first processor alone. The first Execute walks; the end report is the only
// window that opens.
TEST_F(MainWindowTest, DefaultOptionsWalkOnTheFirstExecuteWithoutAWarning) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  cpu_set_t first;
  CPU_ZERO(&first);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &all)) {
      CPU_SET(cpu, &first);
      break;
    }
  }
  loopback::LoopbackWeb web;
  auto &site = web.AddSite();
  BuildSlowSite(site, 10ms);
  for (const cpu_set_t *processors : {&all, &first}) {
    SCOPED_TRACE(std::to_string(CPU_COUNT(processors)) + " processor(s)");
    CloseAsUser();
    ASSERT_EQ(sched_setaffinity(0, sizeof *processors, processors), 0);
    QTemporaryDir settings;
    engine = std::make_unique<TGuiEngine>(settings.path().toStdString());
    for (const demo::TDemoSetting &setting : demo::DemoSettings())
      ASSERT_EQ(AssignOptionText(engine->Options(), setting.Key, setting.Value).Outcome, TOptionAssignOutcome::Set);
    window = std::make_unique<TMainWindow>(*engine, true);
    window->show();
    ASSERT_TRUE(window->AddSiteQuietly(ToQ(site.Url("/"))));
    TModalScript script;
    script.Then([](QWidget &d) { Click(d, "TaskButton1"); });  // the end report
    EXPECT_TRUE(guitest::ExecuteToTheEnd(*window, *engine, script));
    EXPECT_EQ(script.Seen(), std::vector<std::string>{"EndTaskDialog"});
    EXPECT_EQ(engine->Ims().Count(), 4u);
    CloseAsUser();
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
  }
}

TEST_F(MainWindowTest, ExecuteWarningOffersModifyContinueAndAbort) {
  loopback::LoopbackWeb web;
  auto &site = web.AddSite();
  BuildSlowSite(site, 10ms);
  ASSERT_TRUE(window->AddSiteQuietly(ToQ(site.Url("/"))));
  engine->Options().SetParameter("AlertOnThreads", true);
  engine->Options().SetParameter("AlertOnThreadsMax", std::int32_t{50});
  engine->Options().SetParameter("CheckForAlert", true);

  // Abort with the box checked: nothing starts, the warning is silenced.
  TModalScript abort;
  abort.Then([](QWidget &d) {
    EXPECT_EQ(d.objectName().toStdString(), "ProcWarningDlg");
    d.findChild<QAbstractButton *>(QStringLiteral("TaskVerification"))->click();
    Click(d, "CommandLink102");
  });
  window->Action(TAction::Execute)->trigger();
  EXPECT_TRUE(abort.Done());
  EXPECT_FALSE(Driver().SessionRunning());
  EXPECT_FALSE(engine->Options().GetBool("AlertOnThreads"));

  // Modify (the options on the resources page, the marker blinking beside
  // the thread count), the warning again, Continue.
  engine->Options().SetParameter("AlertOnThreads", true);
  TModalScript modify;
  modify.Then([](QWidget &d) { Click(d, "CommandLink100"); });
  modify.Then([](QWidget &d) {
    auto &options = static_cast<TOptionsDialog &>(d);
    EXPECT_EQ(options.CurrentPage(), 3);
    EXPECT_TRUE(options.Blinking());
    Click(d, "CancelButton");
  });
  modify.Then([](QWidget &d) { Click(d, "CommandLink101"); });
  modify.Then([](QWidget &d) { Click(d, "TaskButton1"); });  // the end report
  EXPECT_TRUE(guitest::ExecuteToTheEnd(*window, *engine, modify));
  EXPECT_EQ(modify.Seen(),
            (std::vector<std::string>{"ProcWarningDlg", "OptionsDialog", "ProcWarningDlg", "EndTaskDialog"}));
  EXPECT_TRUE(engine->Options().GetBool("AlertOnThreads"));
  EXPECT_EQ(engine->Ims().Count(), 4u);
}

}  // namespace

namespace {

TEST_F(MainWindowTest, CloseIsRefusedWhileStopWaitsAndWorksAfterwards) {
  loopback::LoopbackWeb web;
  auto &site = web.AddSite();
  BuildSlowSite(site, 20000ms);
  ASSERT_TRUE(window->AddSiteQuietly(ToQ(site.Url("/"))));
  window->Action(TAction::Execute)->trigger();
  ASSERT_TRUE(WaitFor([&] { return engine->Ims().Count() >= 3; }));
  TModalScript script;
  bool closedDuringStop = true;
  script.Then([](QWidget &d) { Click(d, "TaskButton6"); });
  script.Then([&](QWidget &d) {
    closedDuringStop = window->close();  // the report shows while Stop finishes
    Click(d, "TaskButton1");
  });
  window->Action(TAction::Stop)->trigger();
  EXPECT_FALSE(closedDuringStop);
  EXPECT_TRUE(window->isVisible());
  TModalScript confirm;
  confirm.Then([](QWidget &d) { Click(d, "TaskButton6"); });
  EXPECT_TRUE(window->close());
}

// Addresses read from pages are UTF-8, and log lines quote them beside
// catalog words: the site list and the log show them as they are, each
// character once; a byte that is no UTF-8 shows as the replacement character.
TEST(PageText, SiteRowsAndLogLinesShowUtf8Addresses) {
  TSiteList sites;
  for (const char *url : {"http://127.0.0.2/caf\xc3\xa9/", "http://127.0.0.3/caf\xe9/"}) {
    auto item = std::make_unique<TSiteItem>();
    item->URL = url;
    item->State = ssWalking;
    sites.Add(std::move(item)).RewriteRow(std::string(url) + "menu\xc3\xa9.html");
  }
  TSiteTableModel model(sites);
  const int scannedColumn = TSiteTableModel::kScannedPageColumn;
  const QString shown[] = {QStringLiteral("caf\u00e9/"), QStringLiteral("caf\ufffd/")};
  for (int row = 0; row < 2; ++row) {
    const QString host = QStringLiteral("http://127.0.0.%1/").arg(row + 2);
    EXPECT_EQ(model.data(model.index(row, 0), Qt::DisplayRole).toString(), host + shown[row]);
    EXPECT_EQ(model.data(model.index(row, scannedColumn), Qt::DisplayRole).toString(),
              host + shown[row] + QStringLiteral("menu\u00e9.html"));
  }

  TLogBox box;
  box.AppendLogLine("http://127.0.0.2/caf\xc3\xa9/ analys\xc3\xa9" "e");
  EXPECT_EQ(box.Line(0), QStringLiteral("http://127.0.0.2/caf\u00e9/ analys\u00e9e"));
}

// A line quoting a page's address or header shows its control characters
// as escapes, stray bytes 0x80..0x9F too; printable characters stay as they are.
TEST(LogBox, ShowsControlCharactersAsEscapes) {
  TLogBox box;
  box.AppendLogLine("http://127.0.0.2/\x1b]0;owned\x07 Set-Cookie: a=\x1b[2J \xc2\x9b" "31m \x80 \x81\tend");
  EXPECT_EQ(box.Line(0), QStringLiteral("http://127.0.0.2/\\x1b]0;owned\\x07 Set-Cookie: a=\\x1b[2J \\u009b31m \\x80 "
                                        "\\x81\tend"));
}

TEST(LogBox, KeepsTheNewestLinesUpToItsCap) {
  TLogBox box;
  const std::size_t total = TLogBox::kMaxLines + 5;
  for (std::size_t i = 0; i < total; ++i) box.AppendLogLine(std::to_string(i));
  ASSERT_EQ(box.LineCount(), TLogBox::kMaxLines);
  EXPECT_EQ(box.Line(0), QStringLiteral("5"));
  EXPECT_EQ(box.Line(TLogBox::kMaxLines - 1), QString::number(total - 1));
  QCoreApplication::processEvents();  // the pending scroll selects the last line
  EXPECT_EQ(box.currentIndex().row(), static_cast<int>(TLogBox::kMaxLines) - 1);
  box.ClearLog();
  EXPECT_EQ(box.LineCount(), 0u);
}

}  // namespace
