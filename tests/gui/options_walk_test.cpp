// An option changed in the options dialog, through its widgets, and applied
// with OK changes the next walk of the loopback web: the same site walked
// before and after gives a different harvest.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <string>

#include "adapters/GuiEngine.h"
#include "analysis/im/ImResults.h"
#include "catalog/MessageCatalog.h"
#include "config/Options.h"
#include "crawl/CrawlDriver.h"
#include "crawl/SiteList.h"
#include "dialogs/OptionsDialog.h"
#include "engine/Engine.h"
#include "GuiTestEnvironment.h"
#include "language/GuiText.h"
#include "LoopbackWeb.h"
#include "MainWindowFixture.h"
#include "ModalScript.h"
#include "window/ActionTable.h"
#include "window/MainWindow.h"

using namespace skimbolt;
using namespace skimbolt::gui;
using skimbolt::guitest::Click;
using skimbolt::guitest::TModalScript;
using skimbolt::guitest::WaitFor;

namespace {

// A start page with one identifier and three pages, two of them with one
// identifier each.
void BuildSite(loopback::LoopbackSite &site) {
  site.SetPage("/", loopback::LoopbackPage::Html("<a href=\"/a\">a</a> <a href=\"/b\">b</a> <a href=\"/c\">c</a>"
                                                 " <a href=\"skype:first.contact?call\">call</a>"));
  site.SetPage("/a", loopback::LoopbackPage::Html("<a href=\"skype:second.contact?chat\">x</a>"));
  site.SetPage("/b", loopback::LoopbackPage::Html("<a href=\"xmpp:third@jabber.example.org\">x</a>"));
  site.SetPage("/c", loopback::LoopbackPage::Html("<p>nothing here</p>"));
}

struct THarvest {
  long long Pages = 0;
  std::size_t Ims = 0;
};

struct TCase {
  const char *Name;
  int PageButton;       // the navigation bar's button caption
  const char *Control;  // the control's object name
  std::function<void(QWidget &)> Change;
  std::function<void(const THarvest &before, const THarvest &after)> Expect;
};

// Walks the session of the window to its end and answers the end report.
THarvest Walk(TMainWindow &window, TGuiEngine &engine) {
  TModalScript report;
  report.Then([](QWidget &d) { Click(d, "TaskButton1"); });
  EXPECT_TRUE(guitest::ExecuteToTheEnd(window, engine, report));
  EXPECT_EQ(report.Seen(), std::vector<std::string>{"EndTaskDialog"});
  // The commands come back once the window has seen the end.
  EXPECT_TRUE(WaitFor([&] { return window.Action(TAction::Option)->isEnabled(); }, std::chrono::seconds(5)));
  return {engine.Sites().Item(0).PagesScanned, engine.Ims().Count()};
}

TEST(OptionsDialogWalk, AnOptionAppliedInTheDialogChangesTheNextWalk) {
  const TCase cases[] = {
      {"collect only the identifiers of the inclusion list (empty)", 2233, "FinderIMIEMode",
       [](QWidget &control) { static_cast<QComboBox &>(control).setCurrentIndex(1); },
       [](const THarvest &before, const THarvest &after) {
         EXPECT_EQ(before.Ims, 3u);
         EXPECT_EQ(after.Ims, 0u);
         EXPECT_EQ(after.Pages, before.Pages);  // the same pages, nothing kept
       }},
      {"one page per site", 2139, "WalkerDefaultMaxPage",
       [](QWidget &control) { static_cast<QSpinBox &>(control).setValue(1); },
       [](const THarvest &before, const THarvest &after) {
         EXPECT_EQ(before.Pages, 4);
         EXPECT_GE(after.Pages, 1);
         EXPECT_LT(after.Pages, before.Pages);
         EXPECT_LT(after.Ims, before.Ims);
       }},
  };
  loopback::LoopbackWeb web;
  auto &site = web.AddSite();
  BuildSite(site);
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    SetCurrentLanguage(kEnglish);
    QTemporaryDir folder;
    TGuiEngine engine(folder.path().toStdString());
    TOptions &o = engine.Options();
    guitest::SetQuietWalkOptions(o);
    o.SetParameter("AgentReadTimeOut", std::int32_t{60000});
    TMainWindow window(engine, true);
    window.show();

    ASSERT_TRUE(window.AddSiteQuietly(ToQ(site.Url("/"))));
    const THarvest before = Walk(window, engine);

    // The user opens the options, goes to the page through the navigation
    // bar, changes the control and presses OK.
    TModalScript options;
    options.Then([&c](QWidget &d) {
      auto *nav = d.findChild<QTreeWidget *>(QStringLiteral("OptionsNavigation"));
      ASSERT_NE(nav, nullptr);
      const auto found = nav->findItems(Label(c.PageButton), Qt::MatchExactly | Qt::MatchRecursive);
      ASSERT_EQ(found.size(), 1);
      nav->setCurrentItem(found.front());
      auto *control = d.findChild<QWidget *>(QString::fromLatin1(c.Control));
      ASSERT_NE(control, nullptr);
      ASSERT_TRUE(control->isVisible());  // on the page shown
      ASSERT_TRUE(control->isEnabled());
      c.Change(*control);
      Click(d, "OkButton");
    });
    window.Action(TAction::Option)->trigger();
    ASSERT_TRUE(options.Done());

    // The next walk: a new session with the same site.
    window.StartNewSession();
    ASSERT_TRUE(window.AddSiteQuietly(ToQ(site.Url("/"))));
    const THarvest after = Walk(window, engine);
    c.Expect(before, after);
  }
}

}  // namespace
