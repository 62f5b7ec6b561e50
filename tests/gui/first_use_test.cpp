// What a new user meets first, through the real main window: the export
// dialogs (titles, filters, default extension, the folder they open in),
// the export menus, the walk's time and end report, the ribbon in a narrow
// window, the site dialog's address images, the about box's system
// information and the icon views after a paste.

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "adapters/GuiEngine.h"
#include "analysis/im/ImResults.h"
#include "catalog/MessageCatalog.h"
#include "config/Options.h"
#include "crawl/CrawlDriver.h"
#include "crawl/SessionStatistics.h"
#include "crawl/SiteList.h"
#include "dialogs/AboutBox.h"
#include "engine/Engine.h"
#include "export/ExportGrid.h"
#include "export/ExportOperations.h"
#include "export/HTFTemplate.h"
#include "GuiTestEnvironment.h"
#include "language/GuiText.h"
#include "LoopbackWeb.h"
#include "MainWindowFixture.h"
#include "ModalScript.h"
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

// What a file dialog showed.
struct TSeenDialog {
  // Window title of the file dialog.
  QString title;
  // Absolute path of the folder the dialog opened in.
  QString folder;
  // Default suffix. It is empty for exports that append their own extension.
  QString suffix;
  // Name filters in the order the dialog lists them.
  QStringList filters;
};

// The step holds seen by reference, so seen must outlive the script run. It rejects the dialog, so
// the export stops without writing a file.
TModalScript::TStep Record(TSeenDialog &seen) {
  return [&seen](QWidget &d) {
    // A modal window that is not a file dialog fails here under its object name.
    auto *dialog = qobject_cast<QFileDialog *>(&d);
    ASSERT_NE(dialog, nullptr) << d.objectName().toStdString();
    seen = {dialog->windowTitle(), dialog->directory().absolutePath(), dialog->defaultSuffix(), dialog->nameFilters()};
    dialog->reject();
  };
}

// Types `name` in the file dialog (after choosing filter `filter`) and accepts.
TModalScript::TStep Type(const QString &name, int filter = 0) {
  // Name and filter are captured by value because the step runs after Type has returned.
  return [name, filter](QWidget &d) {
    auto *dialog = qobject_cast<QFileDialog *>(&d);
    ASSERT_NE(dialog, nullptr) << d.objectName().toStdString();
    // The combo and the name edit are looked up by their Qt object names, which exist only in Qt's
    // widget-based file dialog. The asserts stop the step when they are absent.
    auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    // As a user's choice in the list does.
    types->setCurrentIndex(filter);
    // setCurrentIndex emits neither activated nor textActivated, so both are emitted by hand for
    // code that reacts only to a user's pick.
    emit types->activated(filter);
    emit types->textActivated(types->itemText(filter));
    dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(name);
    // accept is called through QDialog, where it is public, and the virtual call still reaches the
    // file dialog's own accept.
    static_cast<QDialog *>(dialog)->accept();
  };
}

class FirstUseTest : public guitest::TWalkingWindowFixture {
 protected:
  // HOME points at the temporary folder before the base SetUp builds the window, so the window's
  // start folder comes from it. XDG_CONFIG_HOME is unset so that nothing from the real one is
  // used.
  void SetUp() override {
    // A home of its own, with a documents folder, for the file dialogs.
    savedHome_ = qgetenv("HOME");
    savedConfig_ = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.path().toUtf8());
    qunsetenv("XDG_CONFIG_HOME");
    // The Documents folder must exist, because every export dialog is expected to open there
    // first.
    QDir(home.path()).mkpath(QStringLiteral("Documents"));
    TWalkingWindowFixture::SetUp();
  }
  void TearDown() override {
    // The base TearDown runs first, so the window is gone before the real HOME comes back.
    TWalkingWindowFixture::TearDown();
    qputenv("HOME", savedHome_);
    if (savedConfig_.isEmpty()) qunsetenv("XDG_CONFIG_HOME");
    else qputenv("XDG_CONFIG_HOME", savedConfig_);
  }
  // Runs `start` on the window's loop and waits until the script is done
  // and no command works.
  void RunThrough(TModalScript &script, const std::function<void()> &start) {
    // Posting start with a zero delay lets a modal dialog it opens run inside WaitFor instead of
    // blocking here before the script can act.
    QTimer::singleShot(0, window.get(), start);
    // Waits until the script's steps are done and the session reports no busy command, for at most
    // 10 s.
    EXPECT_TRUE(WaitFor([&] { return script.Done() && !window->Session().Busy(); }, 10s));
  }
  // Executes and answers the end report with `onReport` (then OK).
  void WalkToTheEnd(const std::function<void(QWidget &)> &onReport = {}) {
    TModalScript script;
    // The end report is inspected first, then closed with TaskButton1.
    script.Then([onReport](QWidget &d) {
      if (onReport) onReport(d);
      Click(d, "TaskButton1");
    });
    // A refresh comes first, so the Execute action's enabled state reflects the site just added.
    window->RefreshAll();
    ASSERT_TRUE(window->Action(TAction::Execute)->isEnabled());
    ASSERT_TRUE(guitest::ExecuteToTheEnd(*window, *engine, script));
  }
  // Walks a loopback site that holds two identifiers.
  void WalkASiteWithIdentifiers(loopback::LoopbackWeb &web) {
    // The single page links two identifiers through non-web schemes, and the walk must count both.
    auto &site = web.AddSite();
    site.SetPage("/", loopback::LoopbackPage::Html("<a href=\"skype:first.contact?call\">call</a> "
                                                   "<a href=\"xmpp:second@jabber.example.org\">x</a>"));
    ASSERT_TRUE(window->AddSiteQuietly(QString::fromStdString(site.Url("/"))));
    WalkToTheEnd();
    ASSERT_EQ(engine->Ims().Count(), 2u);
    RefreshAndWait();
  }
  void RefreshAndWait() {
    window->RefreshAll();
    // The always-false predicate turns WaitFor into a plain 50 ms pause, and its result is
    // ignored.
    WaitFor([] { return false; }, 50ms);
  }
  // Returns the drop-down menu of whichever application-menu tool button holds the action, or
  // nullptr when none does.
  QMenu *MenuHolding(TAction action) const {
    for (auto *button : window->Ribbon()->ApplicationMenu()->findChildren<QToolButton *>())
      if (button->menu() && button->menu()->actions().contains(window->Action(action))) return button->menu();
    return nullptr;
  }

  // Temporary home of this test. It becomes HOME during the test.
  QTemporaryDir home;

 private:
  // HOME as it was before SetUp. TearDown restores it.
  QByteArray savedHome_;
  QByteArray savedConfig_;
};

TEST_F(FirstUseTest, ExportDialogsNameWhatTheyExportAndStartInTheDocuments) {
  loopback::LoopbackWeb web;
  WalkASiteWithIdentifiers(web);
  TExportOperations &exports = window->Session().Exports();
  const THTFTemplateList &templates = engine->Templates();
  // Expected start folder of each first dialog, because no folder has been chosen yet.
  const QString documents = QDir(home.path()).filePath(QStringLiteral("Documents"));

  struct TCase {
    const char *name;
    std::function<void()> start;
    QString title;
    QString suffix;  // the template's extension; empty for the exports that append their own
  };
  // Some exports start through their window action and others through the export operations
  // directly. Template titles embed the template's display name.
  const std::vector<TCase> cases = {
      {"IM workbook", [&] { window->Action(TAction::ExportMailAsSimpleXLS)->trigger(); }, Label(8501), {}},
      {"IM report workbook", [&] { exports.ExportMailAsXLS(TImReport::Complete); }, Label(8501), {}},
      {"IM XML", [&] { window->Action(TAction::ExportMailAsXML)->trigger(); }, Label(8502), {}},
      {"IM template", [&] { exports.ExportMailAsHTF(TImReport::Simple, kHTFCommaSeparated); },
       Label(8503, {templates.DisplayName(kHTFCommaSeparated)}), QStringLiteral("csv")},
      {"site template", [&] { exports.ExportSiteAsHTF(kHTFHtmlTable); },
       Label(74, {templates.DisplayName(kHTFHtmlTable)}), QStringLiteral("html")},
      {"site XML", [&] { window->Action(TAction::ExportSiteAsXML)->trigger(); }, Label(72), {}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.name);
    TSeenDialog seen;
    TModalScript script;
    script.Then(Record(seen));
    // Record rejects the dialog, so each case only observes it and writes nothing.
    RunThrough(script, c.start);
    EXPECT_EQ(seen.title, c.title);
    // Never the program's own folder: the documents, as nothing was chosen yet.
    EXPECT_EQ(seen.folder, documents);
    EXPECT_EQ(seen.suffix, c.suffix);
    // Filters are checked only for the template exports, the ones with a suffix.
    if (!c.suffix.isEmpty()) {
      // The template's type first, then every file.
      ASSERT_EQ(seen.filters.size(), 2);
      EXPECT_TRUE(seen.filters[0].contains(QStringLiteral("*.") + c.suffix)) << seen.filters[0].toStdString();
      EXPECT_TRUE(seen.filters[1].contains(QStringLiteral("*.*"))) << seen.filters[1].toStdString();
    }
  }

  // A template export typed without extension gets the template's; under
  // "all files" the name stays as typed. The folder chosen is the next start.
  {
    TModalScript script;
    // Filter 0 is the template's type, and the name has no extension, so ".csv" is expected to be
    // added.
    script.Then(Type(files.filePath(QStringLiteral("identifiers"))));
    RunThrough(script, [&] { exports.ExportMailAsHTF(TImReport::Simple, kHTFCommaSeparated); });
  }
  EXPECT_TRUE(std::filesystem::exists(files.filePath(QStringLiteral("identifiers.csv")).toStdString()));
  {
    TModalScript script;
    // Filter 1 is the second filter, the every-file one checked above, so the name is kept as
    // typed, with no ".html".
    script.Then(Type(files.filePath(QStringLiteral("plain")), 1));
    RunThrough(script, [&] { exports.ExportSiteAsHTF(kHTFHtmlTable); });
  }
  EXPECT_TRUE(std::filesystem::exists(files.filePath(QStringLiteral("plain")).toStdString()));
  EXPECT_FALSE(std::filesystem::exists(files.filePath(QStringLiteral("plain.html")).toStdString()));
  TSeenDialog next;
  {
    TModalScript script;
    script.Then(Record(next));
    RunThrough(script, [&] { window->Action(TAction::ExportMailAsXML)->trigger(); });
  }
  // The third export opens in the folder where the previous save went, not in the documents.
  EXPECT_EQ(next.folder, QDir(files.path()).absolutePath());
}

TEST_F(FirstUseTest, ExportMenusShowTheirSectionTitlesWholeAndNameEachCommandOnce) {
  loopback::LoopbackWeb web;
  WalkASiteWithIdentifiers(web);
  // Both languages are checked because section titles and captions change with the language.
  for (const int language : {kEnglish, kFrench}) {
    window->SetLanguage(language);
    for (const TAction member : {TAction::ExportSiteAsText, TAction::ExportMailAsText}) {
      SCOPED_TRACE(std::to_string(language) + " " + std::string(ActionSpec(member).Name));
      QMenu *menu = MenuHolding(member);
      ASSERT_NE(menu, nullptr);
      // The menu is popped up so that its items get laid out before their geometry is read.
      menu->popup(window->mapToGlobal(QPoint(10, 10)));
      ASSERT_TRUE(WaitFor([&] { return menu->isVisible(); }, 2s));
      std::set<QString> captions;
      int commands = 0;
      // Every command counts once, and its accessible caption goes into a set. Equal sizes at the
      // end mean no two commands share a name.
      for (QAction *action : menu->actions()) {
        if (!action->isSeparator()) {
          ++commands;
          captions.insert(AccessibleText(action->text()));
          continue;
        }
        // Separators with text are section titles. Plain separators are skipped.
        if (action->text().isEmpty()) continue;
        // The title is drawn inside the item with the style's margins.
        const int needed = menu->fontMetrics().horizontalAdvance(action->text()) + 10;
        EXPECT_GE(menu->actionGeometry(action).width(), needed) << action->text().toStdString();
      }
      EXPECT_EQ(static_cast<int>(captions.size()), commands);
      menu->hide();
    }
  }
  // The window is left in English.
  window->SetLanguage(kEnglish);
}

TEST_F(FirstUseTest, TheWalkTimeStopsWithTheWalkAndARepeatedExecuteSaysNothingWasLeft) {
  loopback::LoopbackWeb web;
  auto &site = web.AddSite();
  site.SetPage("/", loopback::LoopbackPage::Html("<a href=\"/a\">a</a> <a href=\"skype:first.contact?call\">c</a>"));
  site.SetPage("/a", loopback::LoopbackPage::Html("a page"));
  ASSERT_TRUE(window->AddSiteQuietly(QString::fromStdString(site.Url("/"))));

  // The report stays open a while: neither the time nor the rates move.
  std::chrono::milliseconds atReport{-1}, later{-1};
  QString timeAtReport, timeLater;
  const auto rates = [&] {
    std::vector<std::string> values;
    // Statistics 18 to 20 are the values this test treats as rates. Their display texts are
    // compared before and after the pause.
    for (int number = 18; number <= 20; ++number) values.push_back(engine->Statistics()[number].DisplayText());
    return values;
  };
  std::vector<std::string> ratesAtReport, ratesLater;
  QLabel *timeField = window->findChild<QLabel *>(QStringLiteral("SBTime"));
  ASSERT_NE(timeField, nullptr);
  // While the end report is open, the step samples the elapsed time, the rates and the time field,
  // pauses 1.2 s, refreshes, and samples again.
  WalkToTheEnd([&](QWidget &) {
    atReport = Driver().Elapsed();
    ratesAtReport = rates();
    timeAtReport = timeField->text();
    // Longer than a second, so a clock still running would have moved past a whole second.
    WaitFor([] { return false; }, 1200ms);
    window->RefreshAll();
    later = Driver().Elapsed();
    ratesLater = rates();
    timeLater = timeField->text();
  });
  EXPECT_GE(atReport.count(), 0);
  EXPECT_EQ(later, atReport);
  EXPECT_EQ(ratesLater, ratesAtReport);
  EXPECT_EQ(timeLater, timeAtReport);
  // The elapsed time is unchanged after the report is closed.
  EXPECT_EQ(Driver().Elapsed(), atReport);

  // Execute again: nothing is left to walk, and the report says so first.
  QString report;
  // The second run walks nothing, so its report must start with the nothing-left text.
  WalkToTheEnd([&](QWidget &d) { report = d.findChild<QLabel *>(QStringLiteral("TaskContent"))->text(); });
  const long long pages = engine->Sites().Item(0).PagesScanned;
  // The expected text joins DialogText(8500) with report 3090, filled with 1, the first site's
  // scanned pages and the identifier count.
  EXPECT_EQ(report, DialogText(8500) + DialogText(3090, {1, pages, engine->Ims().Count()}));
  // Nothing was walked, so the new walk's time stays under a second.
  EXPECT_LT(Driver().Elapsed(), 1000ms);
}

TEST_F(FirstUseTest, RibbonGroupsGiveWayInANarrowWindowAndComeBackInAWideOne) {
  // French captions are used for the layout checks.
  window->SetLanguage(kFrench);
  window->showNormal();
  TRibbon *ribbon = window->Ribbon();
  // Collects the visible groups, which are those of the current tab.
  const auto groupsOfCurrentTab = [&] {
    std::vector<TRibbonGroup *> shown;
    for (auto *group : ribbon->findChildren<TRibbonGroup *>())
      if (group->isVisible()) shown.push_back(group);
    return shown;
  };
  for (const int width : {1024, 1600}) {
    window->resize(width, 700);
    for (int tab = 0; tab < ribbon->Tabs()->count(); ++tab) {
      SCOPED_TRACE(std::to_string(width) + " tab " + std::to_string(tab));
      ribbon->Tabs()->setCurrentIndex(tab);
      // Waits until the resize has taken effect and the tab shows at least one group.
      ASSERT_TRUE(WaitFor([&] { return window->width() == width && !groupsOfCurrentTab().empty(); }, 2s));
      // A short pause lets the layout settle before widths are read.
      WaitFor([] { return false; }, 100ms);
      for (TRibbonGroup *group : groupsOfCurrentTab()) {
        const QString caption = group->CaptionLabel()->text();
        // Nothing is squeezed below what it needs: no cut captions.
        for (auto *button : group->findChildren<QToolButton *>()) {
          if (!button->isVisible() || button->maximumWidth() < QWIDGETSIZE_MAX) continue;  // fixed: the caption button
          // A button narrower than its size hint would cut its caption.
          EXPECT_GE(button->width(), button->sizeHint().width())
              << caption.toStdString() << ": " << AccessibleText(button->text()).toStdString();
        }
        for (auto *label : group->findChildren<QLabel *>()) {
          if (label->isVisible() && !label->text().isEmpty()) {
            EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
          }
        }
        // A wide window shows every group in full.
        if (width == 1600) {
          EXPECT_EQ(group->Size(), TRibbonGroupSize::Full) << caption.toStdString();
        }
      }
    }
  }
  // The window is returned to English.
  window->SetLanguage(kEnglish);
}

TEST_F(FirstUseTest, TheAddressBoxShowsTheImageOfEachKindOfAddress) {
  // The same kind gives the same image; kinds and secure addresses differ.
  const std::vector<std::vector<QString>> kinds = {
      {QStringLiteral("http://"), Label(3066)},
      {QStringLiteral("http://a.example.org/"), QStringLiteral("http://b.example.org/dir/")},
      {QStringLiteral("https://a.example.org/")},
      {QStringLiteral("http://a.example.org/notes.txt"), QStringLiteral("http://b.example.org/server.log")},
      {QStringLiteral("https://a.example.org/notes.txt")},
      {QStringLiteral("http://a.example.org/index.php")},
      {QStringLiteral("https://a.example.org/index.php")},
      {QStringLiteral("http://a.example.org/default.asp")},
      {QStringLiteral("https://a.example.org/default.aspx")},
      {QStringLiteral("http://a.example.org/index.html"), QStringLiteral("http://b.example.org/page.htm")},
      {QStringLiteral("https://a.example.org/index.html")},
      {QStringLiteral("http://a.example.org/paper.pdf")},
      {QStringLiteral("https://a.example.org/paper.pdf")},
  };
  // Holds one icon key per address, grouped by kind. listed holds the keys of the drop-down items.
  std::vector<std::vector<qint64>> keys;
  std::vector<qint64> listed;
  TModalScript script;
  script.Then([&](QWidget &d) {
    auto *box = d.findChild<QComboBox *>(QStringLiteral("URLValue"));
    // The kind icon is looked for on the line edit first, then anywhere in the dialog.
    auto *image = box ? box->lineEdit()->findChild<QAction *>(QStringLiteral("URLKindIcon")) : nullptr;
    if (!image) image = d.findChild<QAction *>(QStringLiteral("URLKindIcon"));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(image, nullptr);
    for (const auto &kind : kinds) {
      keys.emplace_back();
      for (const QString &url : kind) {
        box->setEditText(url);
        // Equal cache keys stand for the same icon, so the keys show whether two addresses got one
        // image.
        keys.back().push_back(image->icon().cacheKey());
      }
    }
    for (int i = 0; i < box->count(); ++i) listed.push_back(box->itemIcon(i).cacheKey());
    Click(d, "CancelButton");
  });
  // Two recent addresses of different kinds in the list.
  engine->Options().RecentUrls().Add("http://c.example.org/report.pdf");
  engine->Options().RecentUrls().Add("http://c.example.org/list.php");
  window->Action(TAction::AddSite)->trigger();
  ASSERT_TRUE(WaitFor([&] { return script.Done(); }, 5s));
  ASSERT_EQ(keys.size(), kinds.size());
  std::set<qint64> distinct;
  for (const auto &kind : keys) {
    // Every address of a kind must give the same key as the first address of that kind.
    for (qint64 key : kind) EXPECT_EQ(key, kind.front());
    distinct.insert(kind.front());
  }
  // One distinct key per kind means that no two kinds share an image.
  EXPECT_EQ(distinct.size(), kinds.size());
  ASSERT_GE(listed.size(), 2u);
  // The listed items must all show different images, including the two added addresses of
  // different kinds.
  EXPECT_EQ(std::set<qint64>(listed.begin(), listed.end()).size(), listed.size());
}

// The three steps run in order: in the about box, click the system information button; in the
// information box, read the rows, copy and close; back in the about box, click OK.
TEST_F(FirstUseTest, TheAboutBoxOpensTheSystemInformation) {
  QString copied, shown;
  int rows = 0;
  bool valuesFilled = true;
  TModalScript script;
  script.Then([](QWidget &d) {
    auto *button = d.findChild<QPushButton *>(QStringLiteral("SystemInfosButton"));
    ASSERT_NE(button, nullptr);
    // Accessible forms are compared, so a difference in mnemonic markers does not fail the check.
    EXPECT_EQ(AccessibleText(button->text()), AccessibleText(Caption(105)));
    button->click();
  });
  script.Then([&](QWidget &d) {
    auto *box = qobject_cast<TSystemInfoBox *>(&d);
    ASSERT_NE(box, nullptr) << d.objectName().toStdString();
    rows = box->Properties()->topLevelItemCount();
    for (int i = 0; i < rows; ++i)
      if (box->Properties()->topLevelItem(i)->text(1).trimmed().isEmpty()) valuesFilled = false;
    shown = box->Text();
    d.findChild<QPushButton *>(QStringLiteral("CopyButton"))->click();
    copied = QGuiApplication::clipboard()->text();
    d.findChild<QPushButton *>(QStringLiteral("OKButton"))->click();
  });
  script.Then([](QWidget &d) {
    EXPECT_EQ(d.objectName(), QStringLiteral("AboutBox"));
    d.findChild<QPushButton *>(QStringLiteral("OKButton"))->click();
  });
  window->Action(TAction::About)->trigger();
  // The wait ends only when the script is done and no modal window is left open.
  ASSERT_TRUE(WaitFor([&] { return script.Done() && !QApplication::activeModalWidget(); }, 5s));
  EXPECT_GE(rows, 6);
  EXPECT_TRUE(valuesFilled);
  // The text holds one line per row, so its line breaks number one less than the rows.
  EXPECT_EQ(shown.count(QLatin1Char('\n')) + 1, rows);
  EXPECT_TRUE(shown.startsWith(Label(8509) + QStringLiteral(": "))) << shown.toStdString();
  EXPECT_EQ(copied, shown);
}

TEST_F(FirstUseTest, PastedSitesArePlacedInTheIconViews) {
  loopback::LoopbackWeb web;
  // Four sites give the views something to cut and paste.
  for (int i = 0; i < 4; ++i)
    ASSERT_TRUE(window->AddSiteQuietly(QString::fromStdString(web.AddSite().Url("/"))));
  auto *icons = window->findChild<QListView *>(QStringLiteral("SiteIconView"));
  ASSERT_NE(icons, nullptr);
  for (const TSiteViewStyle style : {TSiteViewStyle::Icon, TSiteViewStyle::SmallIcon, TSiteViewStyle::List}) {
    SCOPED_TRACE(static_cast<int>(style));
    window->SetSiteViewStyle(style);
    // Two sites cut, then pasted back in front of the others.
    QItemSelectionModel *selection = window->SiteReportView()->selectionModel();
    const auto select = [&](int first, int last) {
      selection->select(QItemSelection(icons->model()->index(first, 0), icons->model()->index(last, 0)),
                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    };
    // Rows 1 and 2 are cut, which leaves 2 sites. Row 0 is then selected and the paste restores 4,
    // placed in front of the others.
    select(1, 2);
    window->Action(TAction::CutSite)->trigger();
    ASSERT_TRUE(WaitFor([&] { return !window->Session().Busy() && engine->Sites().Count() == 2; }, 5s));
    select(0, 0);
    window->Action(TAction::PasteSite)->trigger();
    ASSERT_TRUE(WaitFor([&] { return !window->Session().Busy() && engine->Sites().Count() == 4; }, 5s));
    WaitFor([] { return false; }, 50ms);
    // Each site has a place of its own, inside the view.
    std::set<std::pair<int, int>> places;
    // Every site must have a non-empty rectangle, and the four top-left corners must all differ,
    // so no two sites are drawn in one place.
    for (int row = 0; row < 4; ++row) {
      const QRect rect = icons->visualRect(icons->model()->index(row, 0));
      EXPECT_FALSE(rect.isEmpty()) << row;
      places.insert({rect.x(), rect.y()});
    }
    EXPECT_EQ(places.size(), 4u);
  }
}

}  // namespace
