// What a user sees and can do with the keyboard in the real main window:
// the state text and progress of the long operations, the end of a stopped
// walk in the status bar, the dates of the recent sessions, the order of the
// start-up steps, the log box after a live change of colour scheme, the
// focus and the Enter key of the site dialog, the command shortcuts with
// their screen tips, and the word said when no program opens an address.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "adapters/GuiEngine.h"
#include "catalog/MessageCatalog.h"
#include "config/Options.h"
#include "config/RecentSessions.h"
#include "crawl/CrawlDriver.h"
#include "crawl/SiteList.h"
#include "engine/Engine.h"
#include "GuiTestEnvironment.h"
#include "language/DateText.h"
#include "language/GuiText.h"
#include "language/ProgramVersion.h"
#include "LoopbackWeb.h"
#include "MainWindowFixture.h"
#include "ModalScript.h"
#include "update/UpdateSettings.h"
#include "widgets/ColorScheme.h"
#include "widgets/LogBox.h"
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

namespace {

// A desktop without any program for addresses.
class TRefusingUrlOpener final : public IUrlOpener {
 public:
  bool OpenUrl(std::string_view address) override {
    tried.emplace_back(address);
    return false;
  }
  std::vector<std::string> tried;
};

// What the status bar showed while a command worked, sampled whenever the
// Qt loop ran.
struct TStatusSample {
  QString state;
  bool barVisible;
  int value;
  int maximum;
};

class CommandFeedbackTest : public guitest::TWalkingWindowFixture {
 protected:
  void Configure(TOptions &o) override {
    TWalkingWindowFixture::Configure(o);
    o.SetParameter("FavoriteDir", FilesFolder());
    // No settings question on opening and saving.
    o.SetParameter("OpenWarningMode", std::int32_t{1});
    o.SetParameter("SaveWarningMode", std::int32_t{1});
    o.SetParameter("AlertOnPastedDatas", false);
  }

  QProgressBar *Bar() const { return window->findChild<QProgressBar *>(QStringLiteral("StatusProgressBar")); }
  void SelectAll() { window->SiteReportView()->selectAll(); }
  void AddSites(int count) {
    for (int i = 0; i < count; ++i)
      ASSERT_TRUE(window->AddSiteQuietly(QStringLiteral("http://127.0.0.%1:1/p%2").arg(10 + i % 200).arg(i)));
  }
};

// A file dialog step: the file typed and the dialog accepted.
TModalScript::TStep ChooseFile(const std::string &path) {
  return [path](QWidget &d) {
    auto *dialog = qobject_cast<QFileDialog *>(&d);
    ASSERT_NE(dialog, nullptr) << d.objectName().toStdString();
    dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(QString::fromStdString(path));
    static_cast<QDialog *>(dialog)->accept();
  };
}

TEST_F(CommandFeedbackTest, LongOperationsShowTheirStateTextAndProgress) {
  AddSites(240);
  struct TCase {
    TAction action;
    int stateId;
    int maximum;  // the counter the bar follows runs from 0 to this
  };
  const TCase cases[] = {
      {TAction::SaveSessionAs, 608, 100}, {TAction::CopySite, 609, 100},
      {TAction::OpenSession, 607, 100},   {TAction::CutSite, 610, 100},
      {TAction::PasteSite, 611, 100},     {TAction::ExportSiteAsClipBoard, 612, 100},
      // Exports that build a grid and then write it: two passes.
      {TAction::ExportSiteAsXML, 612, 200},
  };
  const std::string session = PathOf("big.vorx");
  for (const TCase &c : cases) {
    SCOPED_TRACE(ActionSpec(c.action).Name);
    window->RefreshAll();
    SelectAll();
    const QString before = window->StateField()->text();
    std::vector<TStatusSample> samples;
    std::vector<int> values;
    auto sample = [&] {
      if (window->LongWork() == TBusyWork::None) return;
      samples.push_back({window->StateField()->text(), Bar()->isVisible(), Bar()->value(), Bar()->maximum()});
    };
    const auto valueHook = QObject::connect(Bar(), &QProgressBar::valueChanged, [&](int v) {
      values.push_back(v);
      sample();
    });
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, sample);
    poll.start();
    TModalScript script;
    if (c.action == TAction::SaveSessionAs) script.Then(ChooseFile(session));
    if (c.action == TAction::ExportSiteAsXML) script.Then(ChooseFile(PathOf("sites.xml")));
    if (c.action == TAction::OpenSession) {
      script.Then([](QWidget &d) { Click(d, "TaskButton6"); });  // close the current session
      script.Then(ChooseFile(session));
    }
    ASSERT_TRUE(window->Action(c.action)->isEnabled());
    window->Action(c.action)->trigger();
    ASSERT_TRUE(WaitFor([&] { return script.Done() && !window->Session().Busy(); }, 20s));
    poll.stop();
    QObject::disconnect(valueHook);

    ASSERT_FALSE(samples.empty());
    for (const TStatusSample &s : samples) {
      EXPECT_EQ(s.state, Label(c.stateId));
      EXPECT_TRUE(s.barVisible);
    }
    // The counter steps through the work: several values, in order, up to the end.
    std::vector<int> shown;
    for (const TStatusSample &s : samples)
      if (s.maximum == c.maximum && (shown.empty() || shown.back() != s.value)) shown.push_back(s.value);
    EXPECT_GE(shown.size(), 5u);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(*std::max_element(values.begin(), values.end()), c.maximum);
    // Afterwards the bar goes and the state field shows what it showed before
    // (or "Ready" for the session just opened).
    EXPECT_FALSE(Bar()->isVisible());
    EXPECT_EQ(window->StateField()->text(), c.action == TAction::OpenSession ? Label(3202) : before);
    EXPECT_TRUE(window->Action(TAction::AddSite)->isEnabled());
  }
  EXPECT_EQ(engine->Sites().Count(), 240u);  // cut then pasted back
}

TEST_F(CommandFeedbackTest, AStoppedWalkEndsWithAFullBarThatThenGoes) {
  loopback::LoopbackWeb web;
  auto &site = web.AddSite();
  site.SetPage("/", loopback::LoopbackPage::Html("<a href=\"/slow\">slow</a>"));
  loopback::LoopbackPage slow = loopback::LoopbackPage::Html("late");
  slow.headerDelay = loopback::Millis(3000);
  site.SetPage("/slow", slow);
  ASSERT_TRUE(window->AddSiteQuietly(ToQ(site.Url("/"))));
  window->Action(TAction::Execute)->trigger();
  ASSERT_TRUE(WaitFor([&] { return engine->Sites().Item(0).PagesScanned >= 1; }));
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

  // Ctrl+H is Stop; its question answered Yes, the end report closed.
  TModalScript script;
  script.Then([](QWidget &d) { Click(d, "TaskButton6"); });
  script.Then([](QWidget &d) { Click(d, "TaskButton1"); });
  QTest::keyClick(window.get(), Qt::Key_H, Qt::ControlModifier);
  ASSERT_TRUE(WaitFor([&] { return script.Done() && !engine->Core().Driver().SessionStopping(); }));
  EXPECT_EQ(script.Seen(), (std::vector<std::string>{"StopConfirmDlg", "EndTaskDialog"}));
  ASSERT_TRUE(engine->Core().Driver().SessionAborted());
  // Once "interrupted" shows, a bar still in view is full: it never goes
  // from a part-filled termination bar straight to hidden.
  constexpr int kInterrupted = 8506;
  ASSERT_TRUE(WaitFor([&] { return window->StateField()->text() == Label(kInterrupted); }, 3s));
  if (Bar()->isVisible()) {
    EXPECT_EQ(Bar()->value(), 100);
  }
  EXPECT_TRUE(WaitFor([&] { return !Bar()->isVisible(); }, 3s));
  EXPECT_EQ(window->StateField()->text(), Label(kInterrupted));
}

TEST_F(CommandFeedbackTest, RecentSessionsShowTheirDateInTheChosenFormat) {
  const std::string path = PathOf("dated.vorx");
  std::ofstream(path) << "x";
  TMRUList &recent = engine->Options().RecentSessions();
  recent.Touch(path);
  recent.Add(PathOf("undated.vorx"));  // date unknown
  recent.Touch(path);
  const QDateTime date = DateTimeFromDays(recent.Item(0)->Date);
  ASSERT_TRUE(date.isValid());

  auto entries = [&] {
    QStringList names;
    for (auto *button : window->Ribbon()->ApplicationMenu()->findChildren<QToolButton *>())
      if (button->accessibleName().contains(QStringLiteral(".vorx"))) names << button->accessibleName();
    return names;
  };
  struct TCase {
    bool showDates;
    int format;
  };
  for (const TCase c : {TCase{true, 0}, TCase{true, 1}, TCase{true, 2}, TCase{true, 3}, TCase{false, 3}}) {
    SCOPED_TRACE(c.format);
    engine->Options().SetParameter("ShowDateSession", c.showDates);
    engine->Options().SetParameter("FormatCompleteDate", std::int32_t{c.format});
    window->ApplyViewOptions();  // what Apply in the options dialog runs
    const QString dated = c.showDates ? QStringLiteral("dated.vorx - ") + CompleteDateText(date, c.format)
                                      : QStringLiteral("dated.vorx");
    EXPECT_EQ(entries(), (QStringList{dated, QStringLiteral("undated.vorx")}));
  }
  // The four formats differ: the short and long forms of the date and time.
  EXPECT_NE(CompleteDateText(date, 0), CompleteDateText(date, 3));
  EXPECT_EQ(CompleteDateText(date, 7), CompleteDateText(date, 0));
  // Days since 30 December 1899, the fraction the time of day.
  EXPECT_EQ(DateTimeFromDays(45000.75), QDateTime(QDate(2023, 3, 15), QTime(18, 0)));
  EXPECT_FALSE(DateTimeFromDays(0).isValid());
}

TEST_F(CommandFeedbackTest, TheLastSessionOpensAfterTheStartUpChecks) {
  engine->Options().SetParameter("AutoOpenSession", true);
  engine->Options().SetParameter("AutoUpdate", false);
  engine->Options().SetParameter("Version", CurrentVersionText());
  engine->Options().RecentSessions().Add(PathOf("gone.vorx"));
  window.reset();
  TModalScript script;
  for (int i = 0; i < 3; ++i) script.Then([](QWidget &d) { Click(d, "TaskButton1"); });
  window = std::make_unique<TMainWindow>(*engine, true);
  window->SetStartupChecks(true);
  window->SetOpenLastSessionAtStartup(true);
  window->show();
  ASSERT_TRUE(WaitFor([&] { return !script.Seen().empty() && script.Seen().back() == "ErrorOpenSessionDlg"; }, 10s));
  // Whatever warnings this screen earns come first; the session comes last.
  EXPECT_EQ(std::count(script.Seen().begin(), script.Seen().end(), "ErrorOpenSessionDlg"), 1);
  EXPECT_TRUE(WaitFor([&] { return !window->Session().Busy() && QApplication::activeModalWidget() == nullptr; }));
  EXPECT_EQ(window->windowTitle(), ToQ(ProgramVersionText()));
}

TEST_F(CommandFeedbackTest, TheLogBoxFollowsALiveChangeOfColourScheme) {
  window->LogBox()->AppendLogLine("a line");
  for (const int scheme : {2, 1, 0, 2}) {
    SCOPED_TRACE(scheme);
    engine->Options().SetParameter("ColorScheme", std::int32_t{scheme});
    window->ApplyViewOptions();
    QApplication::processEvents();
    const TSchemeColours colours = SchemeColours(SchemeFromOption(scheme));
    TLogBox *log = window->LogBox();
    // What is painted: the background under the lines, and the text's colour.
    const QImage image = log->grab().toImage();
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() - 8).name(), colours.PagerTab.name());
    EXPECT_EQ(log->palette().color(QPalette::Text).name(), colours.PagerTabText.name());
  }
  // Not adapted: black with silver text, whatever the scheme.
  engine->Options().SetParameter("LoggingAdaptBox", false);
  window->ApplyViewOptions();
  QApplication::processEvents();
  const QImage image = window->LogBox()->grab().toImage();
  EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() - 8), QColor(Qt::black));
}

TEST_F(CommandFeedbackTest, TheSiteDialogTakesTypingAndOneEnter) {
  engine->Options().RecentUrls().Add("http://127.0.0.71:1/known-page");
  struct TCase {
    const char *typed;
    const char *added;
  };
  const TCase cases[] = {
      {"127.0.0.72:1/", "http://127.0.0.72:1/"},
      // The box completes from the recent addresses; Enter takes it and is OK.
      {"127.0.0.71:1/kn", "http://127.0.0.71:1/known-page"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.typed);
    window->SiteReportView()->clearSelection();
    TModalScript script;
    script.Then([&](QWidget &d) {
      QWidget *focus = d.focusWidget();
      ASSERT_NE(focus, nullptr);
      auto *box = d.findChild<QComboBox *>(QStringLiteral("URLValue"));
      ASSERT_NE(box, nullptr);
      EXPECT_TRUE(focus == box || focus == box->lineEdit()) << focus->metaObject()->className();
      // Typed as the user types: at the focus, key by key, then Enter.
      QTest::keyClicks(focus, QString::fromLatin1(c.typed));
      const QString shown = box->currentText();
      QTest::keyClick(focus, Qt::Key_Return);
      EXPECT_FALSE(d.isVisible()) << shown.toStdString();
      if (d.isVisible()) static_cast<QDialog &>(d).reject();  // Enter left it open
    });
    window->Action(TAction::AddSite)->trigger();
    ASSERT_TRUE(WaitFor([&] { return script.Done() && QApplication::activeModalWidget() == nullptr; }, 5s));
    EXPECT_EQ(script.Seen(), std::vector<std::string>{"SiteForm"});
    ASSERT_GE(engine->Sites().Count(), 1u);
    EXPECT_EQ(engine->Sites().Item(engine->Sites().Count() - 1).URL, c.added);
  }
}

TEST_F(CommandFeedbackTest, ShortcutsReachTheCommandsAndTheirScreenTipsNameThem) {
  AddSites(1);
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  window->SiteReportView()->setFocus();
  window->SiteReportView()->selectAll();
  // Ctrl+Ins edits the selected site.
  TModalScript edit;
  edit.Then([](QWidget &d) { Click(d, "CancelButton"); });
  QTest::keyClick(window->SiteReportView(), Qt::Key_Insert, Qt::ControlModifier);
  EXPECT_EQ(edit.Seen(), std::vector<std::string>{"SiteForm"});

  struct TCase {
    TAction action;
    const char *shortcut;
  };
  for (const TCase c : {TCase{TAction::Execute, "Ctrl+E"}, TCase{TAction::Stop, "Ctrl+H"}, TCase{TAction::EditSite, "Ctrl+Ins"},
                        TCase{TAction::Help, "F1"}, TCase{TAction::AddSite, "Ins"}}) {
    SCOPED_TRACE(c.shortcut);
    EXPECT_EQ(window->Action(c.action)->shortcut(), QKeySequence(QString::fromLatin1(c.shortcut)));
    const QString title = AccessibleText(Caption(ActionSpec(c.action).CaptionId)) + QStringLiteral(" (") +
                          QKeySequence(QString::fromLatin1(c.shortcut)).toString(QKeySequence::NativeText) + QLatin1Char(')');
    EXPECT_TRUE(window->Action(c.action)->toolTip().contains(title)) << window->Action(c.action)->toolTip().toStdString();
  }
  // A command without a shortcut keeps its plain caption.
  EXPECT_FALSE(window->Action(TAction::Explore)->toolTip().contains(QLatin1Char('(')));
  // Without descriptions the tip is the caption with the shortcut alone.
  engine->Options().SetParameter("HintMode", std::int32_t{1});
  window->ApplyViewOptions();
  EXPECT_EQ(window->Action(TAction::Execute)->toolTip(), AccessibleText(Caption(3017)) + QStringLiteral(" (Ctrl+E)"));
}

TEST_F(CommandFeedbackTest, AnAddressNoProgramOpensIsReported) {
  TRefusingUrlOpener opener;
  window->SetUrlOpener(opener);
  AddSites(1);
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  window->SiteReportView()->selectAll();
  struct TCase {
    std::function<void()> run;
    const char *what;
  };
  const TCase cases[] = {
      {[&] { QTest::keyClick(window.get(), Qt::Key_F1); }, "F1"},
      {[&] { window->Action(TAction::Explore)->trigger(); }, "Explore"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.what);
    opener.tried.clear();
    TModalScript script;
    QString content;
    script.Then([&](QWidget &d) {
      content = d.findChild<QLabel *>(QStringLiteral("TaskContent"))->text();
      Click(d, "TaskButton1");
    });
    c.run();
    ASSERT_EQ(opener.tried.size(), 1u);
    EXPECT_EQ(script.Seen(), std::vector<std::string>{"UnopenedAddressDlg"});
    EXPECT_EQ(content, DialogText(8451, {opener.tried[0]}));
    EXPECT_TRUE(content.contains(ToQ(opener.tried[0])));
  }
}

}  // namespace
