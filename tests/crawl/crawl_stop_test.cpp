// Stop during a walk of real walkers on slow loopback sites: it ends, nothing
// hangs, and every site ends canceled or in a final state.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "LoopbackWeb.h"
#include "catalog/MessageCatalog.h"
#include "config/Options.h"
#include "crawl/CrawlDriver.h"
#include "crawl/SessionStatistics.h"
#include "crawl/SiteList.h"
#include "engine/Engine.h"

namespace skimbolt {
namespace {

using namespace std::chrono_literals;

class AnswerYes : public ICrawlAlerts {
 public:
  TAlertAnswer AskExecuteAlert(TExecuteAlert, const TAlertTexts &) override { return {kAlertContinue, false}; }
  void OpenOptionsFor(TExecuteAlert) override {}
  bool ConfirmStop(const TAlertTexts &) override { return true; }
  void ShowUrlError(const TAlertTexts &) override {}
  void ShowEndOfSession(const TAlertTexts &) override { ++ends; }
  int ends = 0;
};

class CrawlStopTest : public ::testing::TestWithParam<bool> {};

TEST_P(CrawlStopTest, StopWithTwentyFiveWalkersOnSlowSites) {
  const bool threadsForce = GetParam();
  SetCurrentLanguage(kEnglish);
  loopback::LoopbackWeb web;
  constexpr int kSites = 25;
  for (int i = 0; i < kSites; ++i) {
    auto &site = web.AddSite();
    // Half the sites answer the start page at once and are slow on the next
    // one; the others are slow from the start.
    loopback::LoopbackPage slow = loopback::LoopbackPage::Html("<a href=\"/next\">next</a>");
    slow.headerDelay = loopback::Millis(30000);
    if (i % 2 == 0) {
      site.SetPage("/", loopback::LoopbackPage::Html("<a href=\"/next\">next</a>"));
      site.SetPage("/next", slow);
    } else {
      site.SetPage("/", slow);
    }
  }

  AnswerYes alerts;
  TEngineSetup setup;
  setup.Settings = TEngineSettings::Defaults;
  setup.Alerts = &alerts;
  TEngine engine(std::move(setup));
  TOptions *options = &engine.Options();
  options->SetParameter("AlertOnAffinity", false);
  options->SetParameter("AlertOnThreads", false);
  options->SetParameter("ThreadsMax", std::int32_t{1000});  // the test web's threads count too
  options->SetParameter("ThreadsForce", threadsForce);
  options->SetParameter("AgentReadTimeOut", std::int32_t{60000});
  options->SetParameter("AgentSpeedFactor", std::int32_t{0});
  options->SetParameter("AgentAdaptativeUse", false);
  options->SetParameter("LoggingVerbose", std::int32_t{0});
  TMainThreadDispatcher &loop = engine.Dispatcher();
  const TSiteList &sites = engine.Sites();
  TCrawlDriver &driver = engine.Driver();

  const auto capabilities = CreateCapabilities(*options);
  for (int i = 0; i < kSites; ++i) {
    ASSERT_TRUE(driver.AddSite(false, false, false, -1, 0, *capabilities, web.Site(static_cast<std::size_t>(i)).Url("/")));
  }
  ASSERT_TRUE(driver.ExecuteExecute());
  // Every site is being fetched.
  const bool allAsked = loop.RunUntil(
      [&] {
        for (std::size_t i = 0; i < kSites; ++i) {
          const auto &site = web.Site(i);
          if (site.RequestCount(i % 2 == 0 ? "/next" : "/") == 0) return false;
        }
        return true;
      },
      20s);
  ASSERT_TRUE(allAsked);
  EXPECT_EQ(driver.ActiveSiteCount(), static_cast<std::size_t>(kSites));

  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(driver.StopExecute());
  EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);  // the fetches were aborted, not waited out
  EXPECT_EQ(driver.ActiveSiteCount(), 0u);
  for (std::size_t i = 0; i < sites.Count(); ++i) {
    const TSiteItem &item = sites.Item(i);
    EXPECT_FALSE(IsActiveState(item.State)) << i;
    EXPECT_EQ(item.State, ssCanceled) << i << " " << SiteStateDisplayText(item.State);
    EXPECT_EQ(item.Walker, nullptr);
  }
  EXPECT_TRUE(driver.SessionAborted());
  EXPECT_EQ(alerts.ends, 1);
  EXPECT_EQ(driver.AbandonedWalkers(), threadsForce ? static_cast<std::size_t>(kSites) : 0u);
  if (!threadsForce) {
    // Walkers free themselves once they handed their site back.
    loop.RunUntil([] { return false; }, 200ms);
  }
}

INSTANTIATE_TEST_SUITE_P(StopModes, CrawlStopTest, ::testing::Values(false, true),
                         [](const auto &param) { return param.param ? "ThreadsForce" : "ForceStop"; });

}  // namespace
}  // namespace skimbolt
