#include "crawl/AgentSetup.h"

#include <gtest/gtest.h>

#include "ScriptedRandom.h"
#include "config/Options.h"
#include "crawl/AgentIdentity.h"

namespace skimbolt {
namespace {

using testing::ScriptedRandom;

TEST(AgentSetup, TlsIsDecidedPerSite) {
  struct Case {
    bool handleSsl;
    bool siteIsHttps;
    bool tls;
  } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
  for (const Case &c : cases) {
    TSiteWalkerCapabilities capabilities;
    capabilities.AgentHandleSSL = c.handleSsl;
    ScriptedRandom random({0});
    EXPECT_EQ(MakeAgentSettings(capabilities, nullptr, c.siteIsHttps, random).EnableTls, c.tls)
        << c.handleSsl << c.siteIsHttps;
  }
}

TEST(AgentSetup, HonestOrFurtiveIdentity) {
  TSiteWalkerCapabilities capabilities;
  ScriptedRandom honestRandom({3});
  const THttpClientSettings honest = MakeAgentSettings(capabilities, nullptr, false, honestRandom);
  EXPECT_EQ(honest.UserAgent, HonestUserAgent());
  EXPECT_TRUE(honest.Referer.empty());
  EXPECT_TRUE(honestRandom.ranges.empty());

  capabilities.AgentFurtiveMode = true;
  ScriptedRandom furtiveRandom({1, 2, 3, 0, 5});
  const THttpClientSettings furtive = MakeAgentSettings(capabilities, nullptr, false, furtiveRandom);
  ScriptedRandom replay({1, 2, 3, 0, 5});
  const std::string agent = MakeUserAgent(replay);
  const std::string referer = MakeReferer(replay);
  EXPECT_EQ(furtive.UserAgent, agent);
  EXPECT_EQ(furtive.Referer, referer);
  EXPECT_NE(furtive.UserAgent, HonestUserAgent());
}

TEST(AgentSetup, OptionsAndProxy) {
  TSiteWalkerCapabilities capabilities;
  capabilities.AgentHandleCompressed = false;
  capabilities.AgentHandleRedirects = false;
  capabilities.AgentMaxRedirects = 7;
  capabilities.AgentCookiesManagerUse = false;
  capabilities.AgentForceEncode = false;
  capabilities.ReadTimeOut = 7500;
  capabilities.ConnectTimeOut = 11250;
  TSiteWalkerProxyOptions proxy;
  proxy.BasicAuthentication = true;
  proxy.Server = "127.0.0.1";
  proxy.Port = 3128;
  proxy.UserName = "u";
  proxy.Password = "p";
  ScriptedRandom random({0});

  const THttpClientSettings unused = MakeAgentSettings(capabilities, &proxy, false, random);
  EXPECT_FALSE(unused.Proxy.Use);
  EXPECT_FALSE(unused.HandleCompressed);
  EXPECT_FALSE(unused.HandleRedirects);
  EXPECT_EQ(unused.MaxRedirects, 7);
  EXPECT_FALSE(unused.UseCookies);
  EXPECT_FALSE(unused.ForceEncode);
  EXPECT_EQ(unused.ReadTimeOutMs, 7500);
  EXPECT_EQ(unused.ConnectTimeOutMs, 11250);

  proxy.UseProxy = true;
  const THttpClientSettings used = MakeAgentSettings(capabilities, &proxy, false, random);
  EXPECT_TRUE(used.Proxy.Use);
  EXPECT_TRUE(used.Proxy.BasicAuthentication);
  EXPECT_EQ(used.Proxy.Server, "127.0.0.1");
  EXPECT_EQ(used.Proxy.Port, 3128);
  EXPECT_EQ(used.Proxy.UserName, "u");
  EXPECT_EQ(used.Proxy.Password, "p");
}

// Secured sites' certificates are taken as they come unless the user asks for
// them to be verified.
TEST(AgentSetup, CertificatesAreVerifiedOnlyWhenTheOptionSaysSo) {
  const auto options = TOptions::CreateDefaults();
  const TSiteWalkerCapabilities capabilities;
  ScriptedRandom random({0});
  THttpClientSettings settings = MakeAgentSettings(capabilities, nullptr, true, random);
  ApplyAgentLimits(settings, capabilities, options.get());
  EXPECT_FALSE(settings.VerifyPeer);
  options->SetParameter("AgentVerifyCertificates", true);
  settings = MakeAgentSettings(capabilities, nullptr, true, random);
  ApplyAgentLimits(settings, capabilities, options.get());
  EXPECT_TRUE(settings.VerifyPeer);
}

TEST(AgentSetup, PauseInputsFollowTheOptions) {
  TSiteWalkerCapabilities capabilities;
  capabilities.AgentAdaptativeUse = false;
  capabilities.AgentHumanBehaviour = false;
  capabilities.AgentSpeedFactor = 2;
  ScriptedRandom random({0});
  EXPECT_EQ(ComputePause(MakePauseInputs(capabilities, 100, 150, 3), random), 200);

  capabilities.AgentAdaptativeUse = true;
  capabilities.AgentAdaptativeFactor = 20;
  capabilities.WalkerDefaultMaxPage = 60;
  EXPECT_EQ(ComputePause(MakePauseInputs(capabilities, 100, 150, 3), random), 3 * 100 + 150 + 200);
  EXPECT_EQ(ComputePause(MakePauseInputs(capabilities, 100, 150, 1), random), 200);
}

}  // namespace
}  // namespace skimbolt
