// The engine assembly: where its settings come from, a whole walk through it
// on the loopback web, and a walker given up by Stop.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "../config/OptionsTestSupport.h"
#include "LoopbackWeb.h"
#include "analysis/im/ImResults.h"
#include "analysis/rules/RuleLists.h"
#include "catalog/MessageCatalog.h"
#include "crawl/SiteItem.h"
#include "crawl/SiteList.h"
#include "crawl/SiteWalkerCapabilities.h"
#include "engine/AnsweringAlerts.h"
#include "engine/Engine.h"
#include "platform/SettingsHive.h"

namespace skimbolt {
namespace {

using loopback::LoopbackPage;
using namespace std::chrono_literals;

TEST(Engine, SettingsComeFromTheFolderOrStayInMemory) {
  testing::ScratchFolder folder;
  const std::string hive = folder.Path() + "/" + std::string(TSettingsHive::kFileName);
  {
    TEngineSetup setup;
    setup.Settings = TEngineSettings::Defaults;
    setup.SettingsFolder = folder.Path();  // not read: the settings stay in memory
    TEngine engine(std::move(setup));
    EXPECT_FALSE(std::filesystem::exists(hive));
    EXPECT_EQ(engine.Extensions(), nullptr);
    EXPECT_FALSE(engine.RuleLists().MimeTypes.empty());  // the built-in lists
    EXPECT_EQ(engine.Options().GetInt("ThreadsMax"), 25);
  }
  {
    TEngineSetup setup;
    setup.SettingsFolder = folder.Path();
    setup.Environment = testing::FixedMachine();
    TEngine engine(std::move(setup));
    EXPECT_TRUE(std::filesystem::exists(hive));  // a first start writes every value
    EXPECT_EQ(engine.LoadResult().HiveSave.Problem, THiveProblem::None);
    EXPECT_NE(engine.Extensions(), nullptr);
    // The store loads its lists into the engine's rule lists, not the program-wide ones.
    EXPECT_EQ(engine.Options().RuleLists(), &engine.RuleLists());
    EXPECT_FALSE(engine.RuleLists().MimeTypes.empty());
    engine.Options().SetParameter("ThreadsMax", std::int32_t{7});
    engine.Options().SaveOptions(false);
  }
  TEngineSetup setup;
  setup.SettingsFolder = folder.Path();
  TEngine engine(std::move(setup));
  EXPECT_EQ(engine.Options().GetInt("ThreadsMax"), 7);
  SetCurrentLanguage(kEnglish);
}

// The add-site request's named fields each reach the session: where the row
// goes, whether it is selected, whose walking options it carries, and a site
// already there added again only when forced.
TEST(Engine, AddSiteRequestsPlaceTheirSiteAsNamed) {
  SetCurrentLanguage(kEnglish);
  TAnsweringAlerts alerts;
  TEngineSetup setup;
  setup.Settings = TEngineSettings::Defaults;
  setup.Alerts = &alerts;
  TEngine engine(std::move(setup));
  TSiteList &sites = engine.Sites();
  ASSERT_TRUE(engine.AddSite("http://one.example/", false));
  ASSERT_TRUE(engine.AddSite("http://three.example/", false));
  auto own = CreateCapabilities(engine.Options());
  own->WalkerDefaultMaxPage = 7;
  ASSERT_TRUE(engine.AddSite({.Url = "http://two.example/", .Selected = true, .InsertAt = 1, .Capabilities = own.get()}));
  ASSERT_EQ(sites.Count(), 3u);
  EXPECT_EQ(sites.Item(1).URL, "http://two.example/");
  EXPECT_TRUE(sites.Row(1).Selected);
  EXPECT_FALSE(sites.Row(0).Selected);
  EXPECT_EQ(sites.Item(1).Capabilities->WalkerDefaultMaxPage, 7);
  EXPECT_EQ(sites.Item(0).Capabilities->WalkerDefaultMaxPage, engine.Options().GetInt("WalkerDefaultMaxPage"));

  // A site the session has is not added again, unless forced.
  EXPECT_FALSE(engine.AddSite({.Url = "http://one.example/"}));
  EXPECT_EQ(engine.LastRefusal(), TAddSiteRefusal::SiteKnown);
  EXPECT_TRUE(engine.AddSite({.Url = "http://one.example/", .Force = true}));
  EXPECT_EQ(sites.Count(), 4u);
  // A refused address is told through the alerts only when asked.
  EXPECT_FALSE(engine.AddSite({.Url = "http://intranet/"}));
  EXPECT_TRUE(alerts.UrlErrors().empty());
  EXPECT_FALSE(engine.AddSite({.Url = "http://intranet/", .ShowDialogs = true}));
  EXPECT_EQ(alerts.UrlErrors().size(), 1u);
}

TEST(Engine, AWalkRunsToItsEndAndTheEngineTearsDown) {
  SetCurrentLanguage(kEnglish);
  loopback::LoopbackWeb web;
  auto &site = web.AddSite();
  site.SetPage("/", LoopbackPage::Html("<a href=\"/b.html\">b</a> <a href=\"skype:walker.test.user?call\">call</a>"));
  site.SetPage("/b.html", LoopbackPage::Html("end"));
  TAnsweringAlerts alerts;
  TEngineSetup setup;
  setup.Settings = TEngineSettings::Defaults;
  setup.Alerts = &alerts;
  TEngine engine(std::move(setup));
  engine.Options().SetParameter("AgentSpeedFactor", std::int32_t{0});
  engine.Options().SetParameter("AgentAdaptativeUse", false);
  engine.Options().SetParameter("AgentHumanBehaviour", false);
  engine.Options().SetParameter("ThreadsMax", std::int32_t{1000});  // the test web's threads count too

  EXPECT_EQ(engine.AddSites({site.Url("/"), "http://intranet/"}, true), 1u);
  ASSERT_EQ(alerts.UrlErrors().size(), 1u);  // the refusal went to the alerts
  EXPECT_FALSE(engine.WalkEnded());
  ASSERT_TRUE(engine.Execute());
  ASSERT_TRUE(engine.RunUntilEnded(20s));
  EXPECT_TRUE(engine.WalkEnded());
  ASSERT_EQ(engine.Sites().Count(), 1u);
  EXPECT_EQ(engine.Sites().Item(0).State, ssTerminated);
  EXPECT_EQ(engine.Sites().Item(0).PagesScanned, 2);
  EXPECT_EQ(engine.ImResults().Count(), 1u);
  ASSERT_EQ(alerts.EndTexts().size(), 1u);
  EXPECT_EQ(alerts.LastEndText(), engine.Driver().EndOfSessionText());
  EXPECT_TRUE(engine.CanTearDown());
}

// A walker given up while its fetch still waits may run on: the engine says
// it cannot tear down, does not wait for that thread, and its destruction
// returns at once (its parts are left alive).
TEST(Engine, AWalkerGivenUpByStopKeepsThePartsAlive) {
  SetCurrentLanguage(kEnglish);
  loopback::LoopbackWeb web;
  auto &site = web.AddSite();
  LoopbackPage slow = LoopbackPage::Html("<a href=\"/next.html\">next</a>");
  slow.headerDelay = loopback::Millis(1500);
  site.SetPage("/", slow);
  site.SetPage("/next.html", LoopbackPage::Html("end"));
  {
    TEngineSetup setup;
    setup.Settings = TEngineSettings::Defaults;
    auto engine = std::make_unique<TEngine>(std::move(setup));
    engine->Options().SetParameter("ThreadsForce", true);
    engine->Options().SetParameter("ThreadsMax", std::int32_t{1000});
    engine->Options().SetParameter("AgentReadTimeOut", std::int32_t{60000});
    ASSERT_TRUE(engine->AddSite(site.Url("/"), false));
    ASSERT_TRUE(engine->Execute());
    ASSERT_TRUE(engine->Dispatcher().RunUntil([&] { return site.RequestCount("/") > 0; }, 10s));
    ASSERT_TRUE(engine->Stop());
    EXPECT_EQ(engine->Driver().AbandonedWalkers(), 1u);
    EXPECT_FALSE(engine->CanTearDown());
    const auto before = std::chrono::steady_clock::now();
    EXPECT_FALSE(engine->WaitForWalkerThreads(5s));
    engine.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
  }
}

}  // namespace
}  // namespace skimbolt
