// The site walker against the loopback web: final states, limits, time-outs,
// log verbosity and the forced stop. Every wait is bounded.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "LoopbackWeb.h"
#include "analysis/im/ImResults.h"
#include "analysis/rules/RuleLists.h"
#include "catalog/CatalogFormat.h"
#include "catalog/MessageCatalog.h"
#include "config/Options.h"
#include "crawl/LogSink.h"
#include "crawl/Program.h"
#include "crawl/SiteAdder.h"
#include "crawl/SiteItem.h"
#include "crawl/SiteWalker.h"
#include "engine/Engine.h"

namespace skimbolt {
namespace {

using loopback::LoopbackPage;
using namespace std::chrono_literals;

// Each WaitFor on a whole walk uses this bound. The longest server delays used below (1.5 s per
// page, or 30 s ended by a forced stop) stay well inside it, so reaching it means the walk is
// stuck rather than slow.
constexpr auto kWalkBound = 20s;  // hang guard of one walk

// Log sink that keeps every line in arrival order. Tests check whether a line is present (Has) and
// where it stands relative to others (the fixture's LineIndex).
class RecordingLog : public ILogSink {
 public:
  void AppendLogLine(std::string_view line) override { Lines.emplace_back(line); }
  // Matches substrings, not whole lines, so a catalog text joined to a URL is found even when the
  // line carries more text. It is false on an empty log.
  bool Has(std::string_view piece) const {
    return std::any_of(Lines.begin(), Lines.end(), [&](const auto &l) { return l.find(piece) != std::string::npos; });
  }
  std::vector<std::string> Lines;
};

// Site adder that records each offered site instead of adding it. It returns true for every offer,
// so the walker always sees its offer accepted.
class RecordingAdder : public ISiteAdder {
 public:
  struct TAdded {
    std::string Url;
    int Level;
    int RedirectHops;  // -1: offered as a found site, not as a redirection target
  };
  // The unnamed flags and the count are ignored; only the level and URL are kept. The -1 marks the
  // entry as a found site.
  bool AddSite(bool, bool, bool, std::ptrdiff_t, std::uint8_t level, const TSiteWalkerCapabilities &,
               std::string_view url) override {
    Added.push_back({std::string(url), level, -1});
    return true;
  }
  // Keeps the hop count the walker passes, so redirection tests can compare it with the item's own
  // RedirectHops plus one.
  bool AddRedirectedSite(std::uint8_t level, const TSiteWalkerCapabilities &, std::string_view url,
                         std::int32_t redirectHops) override {
    Added.push_back({std::string(url), level, redirectHops});
    return true;
  }
  std::vector<TAdded> Added;
};

// Each test gets a fresh engine wired to the recording log and adder, plus a loopback web whose
// sites are added case by case. Sites added in a loop each get their own port, so earlier cases
// leave no state behind.
class SiteWalkerTest : public ::testing::Test {
 protected:
  // Runs after all members are initialised, so the engine and the options pointer already exist. A
  // 3000 ms read time-out is the default for tests that do not set their own.
  SiteWalkerTest() {
    // Quick walks: no pause between pages.
    SetOption("AgentSpeedFactor", 0);
    SetOption("AgentAdaptativeUse", false);
    SetOption("AgentHumanBehaviour", false);
    SetOption("AgentReadTimeOut", 3000);
  }

  // Settings in memory; the sites a walker offers are recorded, not added.
  std::unique_ptr<TEngine> MakeEngine() {
    TEngineSetup setup;
    setup.Settings = TEngineSettings::Defaults;
    // Called from the member initializer of engine, so log and adder must be declared before
    // engine. Otherwise their addresses would point at objects not yet built.
    setup.Log = &log;
    setup.SiteAdder = &adder;
    return std::make_unique<TEngine>(std::move(setup));
  }

  // Changes the engine's options in place. Items made afterwards take the new value when MakeItem
  // builds their capabilities.
  void SetOption(std::string_view key, TOptionValue value) { options->SetParameter(key, std::move(value)); }

  // Capabilities are copied from the options at the moment of the call, so every SetOption meant
  // for an item must come before MakeItem. Tests that need a different limit write it into
  // item->Capabilities directly.
  std::unique_ptr<TSiteItem> MakeItem(const std::string &url, std::uint8_t level = 0) {
    auto item = std::make_unique<TSiteItem>();
    item->Capabilities = CreateCapabilities(*options);
    item->URL = url;
    item->Level = level;
    return item;
  }

  // Verbosity 2 is the most detailed level checked in VerbosityLevels. The walker is bound to the
  // item and to the engine's program.
  std::unique_ptr<TSiteWalker> MakeWalker(TSiteItem &item, std::uint8_t verbosity = 2) {
    return std::make_unique<TSiteWalker>(program, item, true, true, verbosity, TSiteWalkerProxyOptions{});
  }

  // Walks the item to its end.
  void Walk(TSiteItem &item, std::uint8_t verbosity = 2) {
    // The walker lives only inside this helper and is destroyed when it returns. Callers that need
    // WorkingCapabilities or the response-time accessors build their own with MakeWalker.
    auto walker = MakeWalker(item, verbosity);
    walker->Start();
    // A failed ASSERT here returns only from Walk, not from the calling test. The caller's later
    // expectations still run and report on the unfinished item.
    ASSERT_TRUE(walker->WaitFor(kWalkBound)) << "the walk did not end";
    // At the end of a walk the item no longer points at a walker.
    EXPECT_EQ(item.Walker, nullptr);
  }

  // Where a line stands in the log (a failure when it is missing).
  std::ptrdiff_t LineIndex(const std::string &line) const {
    const auto found = std::find(log.Lines.begin(), log.Lines.end(), line);
    EXPECT_NE(found, log.Lines.end()) << line;
    return found - log.Lines.begin();
  }

  RecordingLog log;
  RecordingAdder adder;
  std::unique_ptr<TEngine> engine = MakeEngine();
  // These references and the pointer are bound in declaration order, after engine. Moving them
  // above engine would bind them to an engine not yet built.
  TMainThreadDispatcher &loop = engine->Dispatcher();
  TOptions *options = &engine->Options();
  TRuleLists &rules = engine->RuleLists();
  TImResults &results = engine->ImResults();
  TProgram &program = engine->Program();
  loopback::LoopbackWeb web;
};

// "b.html" is relative to "/" and resolves to the same /b.html that /a.html links to. The page is
// queued once even though it is linked twice.
TEST_F(SiteWalkerTest, WalksLinkedPagesAndCountsThem) {
  auto &site = web.AddSite();
  site.SetPage("/", LoopbackPage::Html("<a href=\"/a.html\">a</a><a href=\"b.html\">b</a>"));
  site.SetPage("/a.html", LoopbackPage::Html("<a href=\"/b.html\">b</a>"));
  site.SetPage("/b.html", LoopbackPage::Html("end"));
  auto item = MakeItem(site.Url("/"));
  Walk(*item);
  EXPECT_EQ(item->State, ssTerminated);
  EXPECT_EQ(item->PagesAdded, 3);
  EXPECT_EQ(item->PagesScanned, 3);
  // Exactly one HEAD and one GET per page: the walker sends a header request before each source
  // request.
  for (const char *path : {"/", "/a.html", "/b.html"}) {
    EXPECT_EQ(site.HeadCount(path), 1u) << path;
    EXPECT_EQ(site.GetCount(path), 1u) << path;
  }
  // Only the ordering of the statistics is checked, since loopback timings vary from run to run.
  EXPECT_GE(item->MaxResponseTime, item->MinResponseTime);
  EXPECT_GE(item->AvgResponseTime, item->MinResponseTime);
  EXPECT_LE(item->AvgResponseTime, item->MaxResponseTime);
}

// The first three cases are refused on the header request alone, so no GET is made. An empty HTML
// body is fetched once but leaves the state at ssUnknown rather than a root refusal.
TEST_F(SiteWalkerTest, StartPageFailuresGiveRootStates) {
  struct Case {
    const char *name;
    LoopbackPage page;
    TSiteState state;
    std::size_t gets;
  };
  // 300 × 1024 = 307,200 bytes of body, which the "size" case expects to be refused before any
  // GET.
  LoopbackPage big = LoopbackPage::Html(std::string(300 * 1024, 'x'));
  const std::vector<Case> cases = {
      {"404", LoopbackPage::Status(404), ssHeaderInaccessible, 0},
      {"media type", LoopbackPage::Typed("image/png", "png"), ssRootMediaRefused, 0},
      {"size", big, ssRootMediaRefused, 0},
      {"empty body", LoopbackPage::Html(""), ssUnknown, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    auto &site = web.AddSite();
    site.SetPage("/", c.page);
    auto item = MakeItem(site.Url("/"));
    Walk(*item);
    EXPECT_EQ(item->State, c.state);
    EXPECT_EQ(site.GetCount("/"), c.gets);
  }
}

TEST_F(SiteWalkerTest, ServerErrorPagesAreNotRefusedForTheirMediaType) {
  // An error answer sent as an HTML page: the source request is made (and
  // fails again), and no media refusal is logged.
  for (const int status : {500, 503}) {
    SCOPED_TRACE(status);
    // One engine and log serve both statuses, so the log is cleared to keep the first status's
    // lines out of the second check.
    log.Lines.clear();
    auto &site = web.AddSite();
    site.SetPage("/", LoopbackPage::Status(status));
    auto item = MakeItem(site.Url("/"));
    Walk(*item);
    EXPECT_EQ(item->State, ssUnknown);
    EXPECT_EQ(site.GetCount("/"), 1u);
    // Catalog text 518 must be absent. The expected failure line is the URL, catalog text 510 and
    // the quoted exception name with the status, e.g. "EHttpProtocolError : 503".
    EXPECT_FALSE(log.Has(GetCatalogText(518)));
    EXPECT_TRUE(log.Has(site.Url("/") + GetCatalogText(510) + "\"EHttpProtocolError : " + std::to_string(status) +
                        "\""));
  }
}

TEST_F(SiteWalkerTest, ARepeatedTryThatSucceedsCountsAsSuccess) {
  // The server drops the first request of one kind without answering; the
  // walker tries again with a new client, and the good answer is used.
  for (const char *method : {"HEAD", "GET"}) {
    SCOPED_TRACE(method);
    log.Lines.clear();
    auto &site = web.AddSite();
    // Shared and atomic because the handler is copied into the loopback site and may run off the
    // test thread. fetch_add returns the previous value, so only the first request of the chosen
    // method is dropped.
    auto dropped = std::make_shared<std::atomic<int>>(0);
    site.SetHandler("/", [method, dropped](const loopback::LoopbackRequest &request) {
      if (request.method == method && dropped->fetch_add(1) == 0) {
        LoopbackPage nothing;
        nothing.closeWithoutAnswer = true;
        return nothing;
      }
      // Every answer ends its connection, so that no request goes over a
      // reused one (which the client library would quietly send again).
      LoopbackPage page = LoopbackPage::Html("<a href=\"/a\">a</a>");
      page.sendContentLength = false;
      return page;
    });
    site.SetPage("/a", LoopbackPage::Html("a"));
    auto item = MakeItem(site.Url("/"));
    Walk(*item);
    // The walk still ends as terminated, and /a is fetched once, so the retried answer's links
    // were scanned.
    EXPECT_EQ(item->State, ssTerminated);
    EXPECT_EQ(site.GetCount("/a"), 1u);
    EXPECT_EQ(item->PagesScanned, 2);
    // A HEAD retry logs catalog text 509 and a GET retry logs 514, each formatted with the value
    // 2.
    EXPECT_TRUE(log.Has(site.Url("/") + FormatCatalog(GetCatalogText(std::string(method) == "HEAD" ? 509 : 514), {2})));
  }
}

TEST_F(SiteWalkerTest, FurtiveRefererBecomesTheStartUrlAndTheClientKeepsItsCookies) {
  // Set before MakeItem so the item's capabilities carry furtive mode.
  SetOption("AgentFurtiveMode", true);
  auto &site = web.AddSite();
  LoopbackPage start = LoopbackPage::Html("<a href=\"/a\">a</a>");
  start.cookies = {"session=abc; Path=/"};
  site.SetPage("/", start);
  site.SetPage("/a", LoopbackPage::Html("a"));
  auto item = MakeItem(site.Url("/"));
  Walk(*item);
  EXPECT_EQ(item->State, ssTerminated);
  const auto first = site.LastRequest("/");
  const auto next = site.LastRequest("/a");
  ASSERT_TRUE(first.has_value());
  ASSERT_TRUE(next.has_value());
  // The start request carries a Referer that is not the start URL. Every later request names the
  // start URL instead.
  EXPECT_TRUE(first->HasHeader("Referer"));
  EXPECT_NE(first->Header("Referer"), site.Url("/"));
  EXPECT_EQ(next->Header("Referer"), site.Url("/"));
  // The cookie set by the start page is sent back, and the User-Agent is unchanged, so both
  // requests came from one client.
  EXPECT_EQ(next->Header("Cookie"), "session=abc");
  EXPECT_EQ(next->Header("User-Agent"), first->Header("User-Agent"));
}

TEST_F(SiteWalkerTest, RefusedLaterPageOnlySkipsThatPage) {
  auto &site = web.AddSite();
  // /pic is refused by its media type and /missing has no page on the site. Neither ends the walk,
  // and /ok, listed after both, is still fetched.
  site.SetPage("/", LoopbackPage::Html("<a href=\"/pic\">p</a><a href=\"/missing\">m</a><a href=\"/ok\">o</a>"));
  site.SetPage("/pic", LoopbackPage::Typed("image/png", "png"));
  site.SetPage("/ok", LoopbackPage::Html("fine"));
  auto item = MakeItem(site.Url("/"));
  Walk(*item);
  EXPECT_EQ(item->State, ssTerminated);
  EXPECT_EQ(site.GetCount("/pic"), 0u);
  EXPECT_EQ(site.GetCount("/missing"), 0u);
  EXPECT_EQ(site.GetCount("/ok"), 1u);
}

// A site that moved to another host is walked there: the target is a site of
// the same level, outside the site limits, and carries the redirections of
// its chain so that a chain over ever new hosts ends at "AgentMaxRedirects".
TEST_F(SiteWalkerTest, StartPageRedirectedToAnotherHostOffersTheTargetAtTheSameLevel) {
  // The site is offered only while hopsSoFar + 1 stays within AgentMaxRedirects (20). With 19 hops
  // the target is offered with 20; with 20 hops it would need 21, so it is refused.
  struct Case {
    const char *name;
    std::uint8_t level;
    std::int32_t maxSite;
    std::uint8_t depthSite;
    std::int32_t hopsSoFar;  // redirections that led to the walked site
    bool offered;
  };
  const Case cases[] = {
      {"listed site, no further site allowed", 0, 0, 2, 0, true},
      {"site of the last level", 2, 20, 2, 0, true},
      {"no further level at all", 0, 20, 0, 0, true},
      {"chain going on", 1, 20, 2, 5, true},
      {"chain one short of the limit", 1, 20, 2, 19, true},
      {"chain at the limit", 1, 20, 2, 20, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The adder and log are shared by all cases and are cleared so each case checks only its own
    // offers and lines.
    adder.Added.clear();
    log.Lines.clear();
    auto &site = web.AddSite();
    auto &other = web.AddSite();
    other.SetPage("/", LoopbackPage::Html("other"));
    site.SetPage("/", LoopbackPage::Redirect(302, other.Url("/")));
    auto item = MakeItem(site.Url("/"), c.level);
    item->Capabilities->WalkerDefaultMaxSite = c.maxSite;
    item->Capabilities->WalkerDefaultDepthSite = c.depthSite;
    item->Capabilities->AgentMaxRedirects = 20;
    item->RedirectHops = c.hopsSoFar;
    Walk(*item);
    EXPECT_EQ(item->State, ssRedirected);
    // The redirection is handled from the header answer, so the start page is never fetched with
    // GET.
    EXPECT_EQ(site.GetCount("/"), 0u);
    EXPECT_EQ(item->LinksFound, 0);  // a moved site is not a site found
    EXPECT_EQ(other.TotalRequests(), 0u);  // never fetched by this walker's client
    if (c.offered) {
      ASSERT_EQ(adder.Added.size(), 1u);
      EXPECT_EQ(adder.Added[0].Url, other.Url("/"));
      EXPECT_EQ(adder.Added[0].Level, c.level);
      EXPECT_EQ(adder.Added[0].RedirectHops, c.hopsSoFar + 1);
      EXPECT_TRUE(log.Has(GetCatalogText(500) + other.Url("/")));
    } else {
      EXPECT_TRUE(adder.Added.empty());
      // The refusal line is catalog text 8920 formatted with the target URL and the limit 20.
      EXPECT_TRUE(log.Has(FormatCatalog(GetCatalogText(8920), {other.Url("/"), 20})));
    }
  }
}

TEST_F(SiteWalkerTest, StartPageRedirectedInsideTheSiteWalksTheTarget) {
  auto &site = web.AddSite();
  site.SetPage("/", LoopbackPage::Redirect(301, site.Url("/deep/er/home.html")));
  site.SetPage("/deep/er/home.html", LoopbackPage::Html("<a href=\"next.html\">n</a>"));
  site.SetPage("/deep/er/next.html", LoopbackPage::Html("end"));
  auto item = MakeItem(site.Url("/"));
  // With a page depth of 1 the walk covers only the redirect target.
  item->Capabilities->WalkerDefaultDepthPage = 1;  // the target is exempt from the depth limit
  Walk(*item);
  EXPECT_EQ(item->State, ssTerminated);
  EXPECT_EQ(site.GetCount("/deep/er/home.html"), 1u);
  EXPECT_EQ(site.GetCount("/deep/er/next.html"), 0u);  // its own links are not
  EXPECT_TRUE(adder.Added.empty());
  // The target is logged with catalog text 502, the same text that precedes each queued page in
  // the ordering tests.
  EXPECT_TRUE(log.Has(GetCatalogText(502) + site.Url("/deep/er/home.html")));
}

TEST_F(SiteWalkerTest, BlackListedStartUrlMakesNoRequest) {
  auto &site = web.AddSite();
  site.SetPage("/", LoopbackPage::Html("page"));
  TRuleRow row;
  // Matches any 127.0.0.x host on this site's port, so only this loopback site is black-listed.
  row.RE = "127\\.0\\.0\\.\\d+:" + std::to_string(site.Port());
  row.EN = "1";
  rules.BlackList.AddRow(row);
  auto item = MakeItem(site.Url("/"));
  Walk(*item);
  // The start URL is refused before any connection, and the site records no request of any method.
  EXPECT_EQ(item->State, ssBlackListed);
  EXPECT_EQ(site.TotalRequests(), 0u);
}

TEST_F(SiteWalkerTest, TimeOutOnStartPageWithoutSlowSites) {
  SetOption("SiteSlow", false);
  // A 200 ms read time-out against a 1500 ms header delay makes the header request fail. SiteSlow
  // false makes that failure final for the walk.
  SetOption("AgentReadTimeOut", 200);
  auto &site = web.AddSite();
  LoopbackPage slow = LoopbackPage::Html("late");
  slow.headerDelay = loopback::Millis(1500);
  site.SetPage("/", slow);
  auto item = MakeItem(site.Url("/"));
  Walk(*item);
  EXPECT_EQ(item->State, ssNoResponse);
  EXPECT_EQ(site.GetCount("/"), 0u);
  EXPECT_FALSE(item->StatusDetail.empty());  // extended errors are on by default
  // The failure's words follow the interface language when the row is
  // written again (a switch of language rewrites every row).
  ASSERT_NE(item->StatusDetailId, 0);
  // Switching language and building the row again must change the bracketed detail. The second
  // check confirms the two languages' texts differ, so a row left in the old language would fail.
  for (const int language : {kFrench, kEnglish}) {
    SetCurrentLanguage(language);
    // Column 8 of the row ends with the failure detail in brackets.
    const std::string state = item->RowTexts("-").SubItems[8];
    EXPECT_TRUE(state.ends_with(" (" + GetCatalogText(item->StatusDetailId, language) + ")")) << state;
    EXPECT_NE(GetCatalogText(item->StatusDetailId, kFrench), GetCatalogText(item->StatusDetailId, kEnglish));
  }
}

TEST_F(SiteWalkerTest, TimeOutOnLaterPageEndsOrSkipsByTheSlowSiteOption) {
  for (const bool slowSites : {false, true}) {
    SCOPED_TRACE(slowSites ? "slow sites accepted" : "slow sites refused");
    SetOption("SiteSlow", slowSites);
    // Adaptation is off so the read time-out stays at 200 ms for every page.
    SetOption("SiteSlowAdapt", false);
    SetOption("AgentReadTimeOut", 200);
    auto &site = web.AddSite();
    site.SetPage("/", LoopbackPage::Html("<a href=\"/slow\">s</a><a href=\"/after\">a</a>"));
    LoopbackPage slow = LoopbackPage::Html("late");
    slow.headerDelay = loopback::Millis(1500);
    site.SetPage("/slow", slow);
    site.SetPage("/after", LoopbackPage::Html("after"));
    auto item = MakeItem(site.Url("/"));
    Walk(*item);
    // The walk ends as terminated either way. Refusing slow sites stops it before /after's header
    // request; accepting them skips only /slow.
    EXPECT_EQ(item->State, ssTerminated);
    EXPECT_EQ(site.GetCount("/slow"), 0u);
    EXPECT_EQ(site.HeadCount("/after"), slowSites ? 1u : 0u);
  }
}

TEST_F(SiteWalkerTest, TimeOutGrowthIsCappedAtTheFactor) {
  SetOption("SiteSlow", true);
  SetOption("SiteSlowAdapt", true);
  // Time-outs may grow to at most 3 × 200 = 600 ms.
  SetOption("SiteSlowAdaptMaxFactor", 3);
  SetOption("AgentReadTimeOut", 200);
  auto &site = web.AddSite();
  std::string links;
  for (int i = 0; i < 5; ++i) links += "<a href=\"/slow" + std::to_string(i) + "\">s</a>";
  site.SetPage("/", LoopbackPage::Html(links));
  LoopbackPage slow = LoopbackPage::Html("late");
  slow.headerDelay = loopback::Millis(1000);
  // Five pages, each delayed 1000 ms, longer than any reachable time-out, so each one times out
  // and drives the growth.
  for (int i = 0; i < 5; ++i) site.SetPage("/slow" + std::to_string(i), slow);
  auto item = MakeItem(site.Url("/"));
  auto walker = MakeWalker(*item);
  walker->Start();
  ASSERT_TRUE(walker->WaitFor(kWalkBound));
  // 200, 300, 450, 600 (capped), 600.
  EXPECT_EQ(walker->WorkingCapabilities().ReadTimeOut, 600);
  // The connect time-out follows the same growth and cap.
  EXPECT_EQ(walker->WorkingCapabilities().ConnectTimeOut, 600);
  EXPECT_EQ(item->State, ssTerminated);
}

TEST_F(SiteWalkerTest, DepthLimitCountsFromTheStartDirectory) {
  auto &site = web.AddSite();
  site.SetPage("/d/start.html", LoopbackPage::Html("<a href=\"same.html\">1</a><a href=\"e/below.html\">2</a>"
                                                   "<a href=\"e/f/two.html\">3</a><a href=\"/root.html\">4</a>"));
  site.SetFallback(LoopbackPage::Html("page"));
  auto item = MakeItem(site.Url("/d/start.html"));
  // Depth counts from /d/, the start page's directory. same.html and e/below.html are within 2
  // levels, e/f/two.html is one beyond, and /root.html lies above the start directory.
  item->Capabilities->WalkerDefaultDepthPage = 2;
  Walk(*item);
  EXPECT_EQ(site.GetCount("/d/same.html"), 1u);
  EXPECT_EQ(site.GetCount("/d/e/below.html"), 1u);
  EXPECT_EQ(site.HeadCount("/d/e/f/two.html"), 0u);
  EXPECT_EQ(site.HeadCount("/root.html"), 0u);
  // The start page plus the two pages within the limit.
  EXPECT_EQ(item->PagesAdded, 3);
}

TEST_F(SiteWalkerTest, PageAndSiteWidthLimits) {
  auto &site = web.AddSite();
  std::string links;
  // Six links to pages of this site and four links to other hosts.
  for (int i = 0; i < 6; ++i) links += "<a href=\"/p" + std::to_string(i) + "\">p</a>";
  for (int i = 0; i < 4; ++i) links += "<a href=\"http://other" + std::to_string(i) + ".example/\">o</a>";
  site.SetPage("/", LoopbackPage::Html(links));
  site.SetFallback(LoopbackPage::Html("page"));
  auto item = MakeItem(site.Url("/"));
  item->Capabilities->WalkerDefaultMaxPage = 3;
  // MaxPage 3 includes the start page, leaving room for only /p0 and /p1. MaxSite 2 lets only the
  // first two other hosts be offered.
  item->Capabilities->WalkerDefaultMaxSite = 2;
  Walk(*item);
  EXPECT_EQ(item->PagesAdded, 3);  // the start page and two links
  EXPECT_EQ(site.GetCount("/p0"), 1u);
  EXPECT_EQ(site.GetCount("/p1"), 1u);
  EXPECT_EQ(site.HeadCount("/p2"), 0u);
  ASSERT_EQ(adder.Added.size(), 2u);
  EXPECT_EQ(adder.Added[0].Url, "http://other0.example/");
  // A found site is offered one level below the walked item, here 0 + 1.
  EXPECT_EQ(adder.Added[0].Level, 1);
  EXPECT_EQ(item->LinksFound, 2);
}

TEST_F(SiteWalkerTest, SiteDepthLimitStopsOffers) {
  auto &site = web.AddSite();
  site.SetPage("/", LoopbackPage::Html("<a href=\"http://other.example/\">o</a>"));
  // The item is already at depth-site level 2, so a site found on it would be level 3 and is not
  // offered.
  auto item = MakeItem(site.Url("/"), 2);
  item->Capabilities->WalkerDefaultDepthSite = 2;
  Walk(*item);
  EXPECT_TRUE(adder.Added.empty());
}

TEST_F(SiteWalkerTest, LeadingPartOfKnownUrlIsNotQueued) {
  auto &site = web.AddSite();
  site.SetPage("/", LoopbackPage::Html("<a href=\"/dir/page.html\">1</a><a href=\"/dir/\">2</a>"
                                       "<a href=\"/dir/page\">3</a><a href=\"/dir/page.html\">4</a>"));
  site.SetFallback(LoopbackPage::Html("page"));
  auto item = MakeItem(site.Url("/"));
  Walk(*item);
  EXPECT_EQ(site.GetCount("/dir/page.html"), 1u);
  EXPECT_EQ(site.HeadCount("/dir/"), 0u);
  EXPECT_EQ(site.HeadCount("/dir/page"), 0u);
  // The start page and /dir/page.html.
  EXPECT_EQ(item->PagesAdded, 2);
}

TEST_F(SiteWalkerTest, UrlIsCutAtTheSeparatorCharacterWhenTaken) {
  auto &site = web.AddSite();
  site.SetPage("/", LoopbackPage::Html("start"));
  site.SetFallback(LoopbackPage::Html("page"));
  auto item = MakeItem(site.Url("/"));
  auto walker = MakeWalker(*item);
  // Queued before Start. The URL is cut at the multi-byte sequence after "cut", so only /cut is
  // requested and "tail.html" is dropped.
  EXPECT_TRUE(walker->AddPage(TURI(site.Url("/cut\xC2\xB5tail.html")), site.Url("/cut\xC2\xB5tail.html")));
  // "/все" ends in the bytes 0xD0 0xB5: a letter, not the separator.
  const std::string cyrillic = site.Url("/\xD0\xB2\xD1\x81\xD0\xB5");
  EXPECT_TRUE(walker->AddPage(TURI(cyrillic), cyrillic));
  walker->Start();
  ASSERT_TRUE(walker->WaitFor(kWalkBound));
  EXPECT_EQ(site.HeadCount("/cut"), 1u);
  // The cyrillic path is requested whole, percent-encoded byte by byte.
  EXPECT_EQ(site.HeadCount("/%D0%B2%D1%81%D0%B5"), 1u);
  EXPECT_EQ(site.TotalRequests(), 6u);  // head and get of "/", of "/cut" and of "/все"
}

TEST_F(SiteWalkerTest, AddPageRefusals) {
  auto &site = web.AddSite();
  site.SetPage("/", LoopbackPage::Html("start"));
  auto item = MakeItem(site.Url("/"));
  // With SSL handling off, the https case is refused. Verbosity 0 keeps the log quiet.
  item->Capabilities->AgentHandleSSL = false;
  auto walker = MakeWalker(*item, 0);
  struct Case {
    std::string url;
    std::string text;
    bool queued;
  };
  const std::vector<Case> cases = {
      {site.Url("/page.html"), "/page.html", true},
      {site.Url("/page.html"), "/page.html", false},       // known
      {site.Url("/"), "/", false},                         // known (the start page)
      {site.Url("/m"), "mailto:someone@example.com", false},  // a foreign scheme in the link text
      {"https://" + site.Authority() + "/s", "https://x/s", false},
      {site.Url("/photo.JPG"), "/photo.JPG", false},       // excluded extension
      {site.Url("/doc.pdf.html"), "/doc.pdf.html", true},
      {site.Url("/doc.pdf"), "/doc.pdf", false},           // known, and an excluded extension
  };
  for (const auto &c : cases) EXPECT_EQ(walker->AddPage(TURI(c.url), c.text), c.queued) << c.url << " " << c.text;
  // Only the foreign scheme and the https page are counted as rejected; known
  // pages and excluded extensions are dropped without counting, whichever
  // test refuses them first.
  walker->Start();
  ASSERT_TRUE(walker->WaitFor(kWalkBound));
  EXPECT_EQ(item->PagesRejected, 2);
  // The start page, /page.html and /doc.pdf.html.
  EXPECT_EQ(item->PagesAdded, 3);
}

// The walker's log lines and its reports reach the main thread without the
// walker waiting for each: by the end of the walk every line is written, in
// the walker's order, and the site item holds the final counters.
TEST_F(SiteWalkerTest, LogLinesArriveInOrderAndTheFinalReportIsApplied) {
  auto &site = web.AddSite();
  site.SetPage("/", LoopbackPage::Html("<a href=\"/a\">a</a><a href=\"/b\">b</a>"));
  site.SetPage("/a", LoopbackPage::Html("a"));
  site.SetPage("/b", LoopbackPage::Html("b"));
  auto item = MakeItem(site.Url("/"));
  Walk(*item, 2);
  const auto at = [&](const std::string &line) { return LineIndex(line); };
  // For each page the order is: begin (507), header (508), source (513), then the pages it adds
  // (502) in link order. Only after that come the header requests for those added pages.
  const auto begin = at(GetCatalogText(507) + site.Url("/"));
  const auto header = at(site.Url("/") + GetCatalogText(508));
  const auto source = at(site.Url("/") + GetCatalogText(513));
  const auto addedA = at(GetCatalogText(502) + site.Url("/a"));
  const auto addedB = at(GetCatalogText(502) + site.Url("/b"));
  const auto headerA = at(site.Url("/a") + GetCatalogText(508));
  const auto headerB = at(site.Url("/b") + GetCatalogText(508));
  EXPECT_LT(begin, header);
  EXPECT_LT(header, source);
  EXPECT_LT(source, addedA);
  EXPECT_LT(addedA, addedB);
  EXPECT_LT(addedB, headerA);
  EXPECT_LT(headerA, headerB);
  // The last line written is catalog text 506 with the last page walked, /b.
  EXPECT_EQ(log.Lines.back(), GetCatalogText(506) + site.Url("/b"));
  EXPECT_EQ(item->State, ssTerminated);
  EXPECT_EQ(item->PagesScanned, 3);
  EXPECT_EQ(item->PagesAdded, 3);
}

TEST_F(SiteWalkerTest, EachScannerLineComesBeforeThePagesItsLinksAdded) {
  auto &site = web.AddSite();
  // Links of three kinds, written in an order different from the scanners' order checked below.
  site.SetPage("/", LoopbackPage::Html("<iframe src=\"/f\"></iframe><a href=\"/a\">a</a>"
                                       "<meta http-equiv=\"refresh\" content=\"0; url=/m\">"));
  for (const char *path : {"/f", "/a", "/m"}) site.SetPage(path, LoopbackPage::Html("end"));
  auto item = MakeItem(site.Url("/"));
  Walk(*item, 2);
  const auto at = [&](const std::string &line) { return LineIndex(line); };
  // In the scanners' order: meta refresh, anchors, frames, presence images.
  const std::vector<std::string> order = {
      site.Url("/") + GetCatalogText(519), GetCatalogText(502) + site.Url("/m"),
      site.Url("/") + GetCatalogText(504), GetCatalogText(502) + site.Url("/a"),
      site.Url("/") + GetCatalogText(503), GetCatalogText(502) + site.Url("/f"),
      site.Url("/") + GetCatalogText(521),
  };
  for (std::size_t i = 1; i < order.size(); ++i) EXPECT_LT(at(order[i - 1]), at(order[i])) << order[i];
  // The start page plus /m, /a and /f.
  EXPECT_EQ(item->PagesAdded, 4);
}

TEST_F(SiteWalkerTest, VerbosityLevels) {
  for (const std::uint8_t verbosity : {0, 1, 2}) {
    SCOPED_TRACE(int(verbosity));
    log.Lines.clear();
    auto &site = web.AddSite();
    site.SetPage("/", LoopbackPage::Html("<a href=\"/a\">a</a>"));
    site.SetPage("/a", LoopbackPage::Html("a"));
    auto item = MakeItem(site.Url("/"));
    Walk(*item, verbosity);
    // The summary text is a plain literal, not a catalog entry, so it is matched as written.
    const std::string scanned = " scanned. Found : ";
    const auto summaries =
        std::count_if(log.Lines.begin(), log.Lines.end(), [&](const auto &l) { return l.find(scanned) != std::string::npos; });
    // Verbosity 0 writes no summary. Levels 1 and 2 write one for each of the two pages.
    EXPECT_EQ(summaries, verbosity == 0 ? 0 : 2);
    // At level 1 the log holds nothing but the two summaries.
    if (verbosity == 1) { EXPECT_EQ(log.Lines.size(), 2u); }
    if (verbosity == 2) {
      EXPECT_TRUE(log.Has(GetCatalogText(507) + site.Url("/")));
      EXPECT_TRUE(log.Has(site.Url("/") + GetCatalogText(508)));
      EXPECT_TRUE(log.Has(site.Url("/") + GetCatalogText(513)));
      EXPECT_TRUE(log.Has(GetCatalogText(506)));
      // The start page's summary counts 0 links (sites), 1 page (/a) and 0 identifiers.
      EXPECT_TRUE(log.Has(site.Url("/") + " scanned. Found : 0 link(s), 1 page(s), 0 IM(s)."));
    }
  }
}

TEST_F(SiteWalkerTest, ForceStopDuringASlowFetchEndsAtOnce) {
  // A 60 s read time-out and a 30 s header delay mean that only ForceStop can end the walk within
  // the 5 s wait below.
  SetOption("AgentReadTimeOut", 60000);
  auto &site = web.AddSite();
  LoopbackPage slow = LoopbackPage::Html("late");
  slow.headerDelay = loopback::Millis(30000);
  site.SetPage("/", slow);
  auto item = MakeItem(site.Url("/"));
  auto walker = MakeWalker(*item);
  walker->Start();
  // Pumps the main-thread dispatcher until the server has seen any request for "/", so the stop
  // lands during the header request.
  ASSERT_TRUE(loop.RunUntil([&] { return site.RequestCount("/") > 0; }, 10s));
  walker->ForceStop();
  // Far below the server's delay and the read time-out.
  ASSERT_TRUE(walker->WaitFor(5s));
  EXPECT_EQ(item->State, ssCanceled);
  // The stop came before the source request, so no GET reached the server.
  EXPECT_EQ(site.GetCount("/"), 0u);
}

TEST_F(SiteWalkerTest, ForceStopDuringAPauseEndsAtOnce) {
  SetOption("AgentSpeedFactor", 100);  // 10 s between pages
  SetOption("AgentMaxPause", 10000);
  auto &site = web.AddSite();
  site.SetPage("/", LoopbackPage::Html("<a href=\"/a\">a</a>"));
  site.SetPage("/a", LoopbackPage::Html("a"));
  auto item = MakeItem(site.Url("/"));
  auto walker = MakeWalker(*item);
  walker->Start();
  // The paused state reaches the item through the main-thread dispatcher, so the loop must be
  // pumped to see it.
  ASSERT_TRUE(loop.RunUntil([&] { return item->State == ssPaused; }, 10s));
  walker->ForceStop();
  ASSERT_TRUE(walker->WaitFor(5s));
  EXPECT_EQ(item->State, ssCanceled);
  // The stop ended the pause before /a's header request.
  EXPECT_EQ(site.HeadCount("/a"), 0u);
}

TEST_F(SiteWalkerTest, MessengerLinksAreRecordedOrRejected) {
  for (const int mailMode : {0, 1}) {
    SCOPED_TRACE(mailMode);
    SetOption("ScannerMailIEMode", mailMode);  // 1 with an empty inclusion list refuses collection
    // The engine's results persist across iterations, so they are cleared before each walk.
    results.Clear();
    auto &site = web.AddSite();
    site.SetPage("/", LoopbackPage::Html("<a href=\"skype:walker.test.user?call\">call</a><a href=\"/a\">a</a>"));
    site.SetPage("/a", LoopbackPage::Html("a"));
    auto item = MakeItem(site.Url("/"));
    Walk(*item);
    // Mode 0 records the messenger link as one result. Mode 1 rejects it and counts one rejected
    // item.
    EXPECT_EQ(results.Count(), mailMode == 0 ? 1u : 0u);
    EXPECT_EQ(item->ItemsFound, mailMode == 0 ? 1 : 0);
    EXPECT_EQ(item->ItemsRejected, mailMode == 0 ? 0 : 1);
    EXPECT_EQ(site.GetCount("/a"), 1u);  // page links are followed either way
  }
}

// A UTF-8 page linking to an identifier with an accented letter, written
// as it is, in capitals, with an entity and with percent escapes: one
// identifier in small letters, whole, which a case-insensitive inclusion rule
// written in small letters accepts.
TEST_F(SiteWalkerTest, Utf8PageGivesItsAccentedIdentifierWhole) {
  const std::string e = "\xC3\xA9", E = "\xC3\x89";  // "é", "É"
  // Inclusion mode 1 makes only identifiers matching an inclusion row be accepted.
  SetOption("FinderIMIEMode", 1);
  TRuleRow rule;
  rule.RE = "(?i)^" + e + "lodie@";
  rule.AT = "U";
  rule.EN = "1";
  rules.IMInclusion.AddRow(rule);
  auto &site = web.AddSite();
  site.SetPage("/", LoopbackPage::Typed("text/html; charset=utf-8",
                                         "<p>Contact " + E + "lodie</p>"
                                         "<a href=\"xmpp:" + e + "lodie@example.org\">xmpp</a>"
                                         "<a href=\"xmpp:" + E + "LODIE@Example.org?message\">again</a>"
                                         "<a href=\"xmpp:&Eacute;lodie@example.org\">entity</a>"
                                         "<a href=\"xmpp:%C3%89lodie@example.org\">escaped</a>"
                                         "<a href=\"xmpp:bob@example.org\">not included</a>"));
  auto item = MakeItem(site.Url("/"));
  Walk(*item);
  ASSERT_EQ(results.Count(), 1u);
  // The four link forms collapse into one lower-case identifier, and "?message" is not part of it.
  // The plain-text name in the paragraph adds no row.
  EXPECT_EQ(results.Row(0).Identifier, e + "lodie@example.org");
  EXPECT_EQ(results.Row(0).Network, kImNetworkXmpp);
  EXPECT_EQ(item->ItemsFound, 1);
  EXPECT_EQ(item->ItemsRejected, 1);
}

TEST_F(SiteWalkerTest, ResponseTimeMeanIsRoundedHalfToEven) {
  // Port 9 is never contacted: the walker is not started, and response times are fed directly.
  auto item = MakeItem("http://127.0.0.1:9/");
  auto walker = MakeWalker(*item, 0);
  struct Step {
    std::int64_t time;
    std::int32_t min, avg, max;
  };
  // Running means: 11 → 11; (11+12)/2 = 11.5 → 12; 33/3 = 11; 46/4 = 11.5 → 12. The min and max
  // track the extremes.
  const std::vector<Step> steps = {{11, 11, 11, 11}, {12, 11, 12, 12}, {10, 10, 11, 12}, {13, 10, 12, 13}};
  for (const auto &s : steps) {
    walker->RecordResponseTime(s.time);
    EXPECT_EQ(walker->MinResponseTime(), s.min);
    EXPECT_EQ(walker->AvgResponseTime(), s.avg);
    EXPECT_EQ(walker->MaxResponseTime(), s.max);
  }
  EXPECT_EQ(walker->ResponseSamples(), 4);
}

TEST_F(SiteWalkerTest, BytesThatDoNotDecodeAreReplacedAndLogged) {
  // Declared UTF-8, written in latin-1: each "é" reads as U+FFFD, and the
  // links around it are still found.
  auto &site = web.AddSite();
  // Two bytes that are invalid in UTF-8: one in the text and one inside the second link's path.
  site.SetPage("/", LoopbackPage::Typed("text/html; charset=utf-8",
                                        "caf\xE9 <a href=\"/a\">a</a> <a href=\"/b\xE9.html\">b</a>"));
  site.SetFallback(LoopbackPage::Html("end"));
  auto item = MakeItem(site.Url("/"));
  Walk(*item);
  // Catalog text 8306 is formatted with the count 2 and the declared encoding.
  EXPECT_TRUE(log.Has(site.Url("/") + FormatCatalog(GetCatalogText(8306), {2, "UTF-8"})));
  EXPECT_EQ(site.GetCount("/a"), 1u);
  // The replacement character ends up in the request path, percent-encoded in UTF-8.
  EXPECT_EQ(site.GetCount("/b%EF%BF%BD.html"), 1u);
}

TEST_F(SiteWalkerTest, APageThatGrowsPastTheCeilingAsItIsDecodedFailsAsOneReadPastIt) {
  // Euro signs in windows-1252: one byte each, three once decoded. The page's
  // bytes stay under the process ceiling; its text would not.
  SetOption("ScannerLimitSize", false);
  const std::string body =
      "<a href=\"skype:grown.page?call\">c</a>" + std::string(kBodyCeilingBytes / 3 + 1024, '\x80');
  ASSERT_LT(body.size(), kBodyCeilingBytes);
  auto &site = web.AddSite();
  site.SetPage("/", LoopbackPage::Typed("text/html; charset=windows-1252", body));
  auto item = MakeItem(site.Url("/"));
  Walk(*item);
  EXPECT_EQ(site.GetCount("/"), 1u);
  EXPECT_EQ(item->State, ssNoResponse);
  // The page is fetched once and then fails as a read error with detail 8409, not as a media
  // refusal.
  EXPECT_EQ(item->StatusDetailId, 8409);
  EXPECT_TRUE(log.Has(site.Url("/") + GetCatalogText(510) + "\"EHttpError : " + GetCatalogText(8409) + "\""));
  EXPECT_EQ(results.Count(), 0u) << "the page must not be analysed";
}

TEST_F(SiteWalkerTest, PagesInAnyDeclaredEncodingGiveTheSameIdentifiersAndLinks) {
  // One page written three ways: latin-1 declared by the server, UTF-8
  // declared by a meta element, and windows-1252 bytes declared nowhere.
  // Each holds an accented messenger link, an accented page of its site and
  // an accented link to another site.
  const auto page = [](std::string_view head, std::string_view e) {
    const std::string accent(e);
    return std::string("<html><head>") + std::string(head) + "<title>Caf" + accent + "</title></head><body>" +
           "<a href=\"xmpp:" + accent + "lodie@example.org\">" + accent + "lodie</a>" + "<a href=\"/th" + accent +
           ".html\">th" + accent + "</a>" + "<a href=\"http://127.0.0.250/caf" + accent + ".html\">caf" + accent +
           "</a></body></html>";
  };
  struct Case {
    const char *name;
    LoopbackPage start;
    const char *encoding;  // as logged, with where it came from
    int source;
  };
  // The server declares latin-1, but the expected log names windows-1252 as the encoding used.
  LoopbackPage latin = LoopbackPage::Typed("text/html; charset=ISO-8859-1", page("", "\xE9"));
  LoopbackPage utf8 = LoopbackPage::Html(page("<meta charset=\"utf-8\">", "\xC3\xA9"));
  LoopbackPage plain = LoopbackPage::Html(page("", "\xE9"));
  const std::vector<Case> cases = {{"latin-1 in the header", latin, "windows-1252", 8302},
                                   {"UTF-8 in a meta", utf8, "UTF-8", 8304},
                                   {"undeclared windows-1252", plain, "windows-1252", 8305}};

  struct Seen {
    std::vector<std::string> identifiers;
    std::vector<std::string> otherSites;
    std::vector<std::string> pageTargets;
  };
  std::vector<Seen> seen;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    results.Clear();
    adder.Added.clear();
    auto &site = web.AddSite();
    site.SetPage("/", c.start);
    site.SetFallback(LoopbackPage::Html("end"));
    auto item = MakeItem(site.Url("/"));
    log.Lines.clear();
    Walk(*item);
    EXPECT_EQ(item->State, ssTerminated);
    EXPECT_TRUE(log.Has(site.Url("/") + FormatCatalog(GetCatalogText(8300), {c.encoding, GetCatalogText(c.source)})));
    // The words of catalog text 8306 between its "%d" and "%s" placeholders; 2 skips "%d". This
    // relies on "%d" coming before "%s" in that text.
    const std::string undecodable = GetCatalogText(8306);  // its words between the count and the name
    const std::size_t count = undecodable.find("%d") + 2;
    // None of the three pages produced an undecodable-byte line.
    EXPECT_FALSE(log.Has(undecodable.substr(count, undecodable.find("%s") - count)));
    Seen s;
    for (std::size_t i = 0; i < results.Count(); ++i) {
      EXPECT_EQ(results.Row(i).Network, TImNetwork::Xmpp);
      s.identifiers.push_back(results.Row(i).Identifier);
    }
    for (const auto &added : adder.Added) s.otherSites.push_back(added.Url);
    // Only GET requests other than the start page are kept, so header requests and the start page
    // are left out.
    for (const auto &request : site.Requests())
      if (request.method == "GET" && request.target != "/") s.pageTargets.push_back(request.target);
    // The links as a browser reads them: "é" is U+00E9 whatever the page's
    // encoding; a request carries it percent-encoded in UTF-8.
    EXPECT_EQ(s.otherSites, std::vector<std::string>{"http://127.0.0.250/caf\xC3\xA9.html"});
    EXPECT_EQ(s.pageTargets, std::vector<std::string>{"/th%C3%A9.html"});
    ASSERT_EQ(s.identifiers.size(), 1u);
    EXPECT_EQ(s.identifiers[0], "\xC3\xA9lodie@example.org");
    seen.push_back(std::move(s));
  }
  ASSERT_EQ(seen.size(), 3u);
  // Each encoding gives exactly what the first case gave: one identifier, one offered site and one
  // page target.
  for (std::size_t k = 1; k < seen.size(); ++k) {
    EXPECT_EQ(seen[k].identifiers, seen[0].identifiers) << cases[k].name;
    EXPECT_EQ(seen[k].otherSites, seen[0].otherSites) << cases[k].name;
    EXPECT_EQ(seen[k].pageTargets, seen[0].pageTargets) << cases[k].name;
  }
}

}  // namespace
}  // namespace skimbolt
