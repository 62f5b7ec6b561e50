// Walker capabilities: the snapshot of the options, its live part, clones, and
// the proxy options.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "config/Options.h"
#include "crawl/SiteWalkerCapabilities.h"
#include "crawl/SiteWalkerProxyOptions.h"

namespace skimbolt {
namespace {

// A value of the field's kind that differs from the default store's and from
// every other field's (so a field reading the wrong key shows).
TOptionValue DistinctValue(const TOptionValue &current, int index) {
  if (std::holds_alternative<bool>(current)) return !std::get<bool>(current);
  if (std::holds_alternative<std::int32_t>(current)) return std::int32_t{100 + index};
  return std::string("value-") + std::to_string(index);
}

TEST(SiteWalkerCapabilities, EveryFieldReadsItsOwnOption) {
  auto options = TOptions::CreateDefaults();
  int index = 0;
  std::set<std::string> keys;
  for (const auto &field : CapabilityFields()) {
    if (!keys.insert(std::string(field.Key)).second) continue;  // the two time-outs share a key
    const TOptionParameter &parameter = options->GetParameter(field.Key);
    options->SetParameter(field.Key, DistinctValue(parameter.Value, index++));
  }
  const auto capabilities = CreateCapabilities(*options);
  for (const auto &field : CapabilityFields()) {
    const TOptionValue &value = options->GetParameter(field.Key).Value;
    std::visit(
        [&](auto member) {
          using T = std::remove_reference_t<decltype((*capabilities).*member)>;
          if constexpr (std::is_same_v<T, bool>) {
            EXPECT_EQ((*capabilities).*member, std::get<bool>(value)) << field.Key;
          } else if constexpr (std::is_same_v<T, std::string>) {
            EXPECT_EQ((*capabilities).*member, std::get<std::string>(value)) << field.Key;
          } else {
            EXPECT_EQ(static_cast<std::int32_t>((*capabilities).*member), std::get<std::int32_t>(value)) << field.Key;
          }
        },
        field.Member);
  }
}

TEST(SiteWalkerCapabilities, DefaultsOfTheStoreMatchTheFieldDefaults) {
  auto options = TOptions::CreateDefaults();
  const auto capabilities = CreateCapabilities(*options);
  TSiteWalkerCapabilities defaults;
  // The adaptive switch and the factor are tied; the rest are plain defaults.
  EXPECT_EQ(*capabilities, defaults);
}

TEST(SiteWalkerCapabilities, SiteFieldsStayLiveFieldsFollowTheOptions) {
  auto options = TOptions::CreateDefaults();
  options->SetParameter("WalkerDefaultMaxPage", std::int32_t{5});
  options->SetParameter("AgentSpeedFactor", std::int32_t{2});
  const auto oldSite = CreateCapabilities(*options);
  options->SetParameter("WalkerDefaultMaxPage", std::int32_t{50});
  options->SetParameter("AgentSpeedFactor", std::int32_t{7});
  options->SetParameter("AgentReadTimeOut", std::int32_t{1234});
  const auto newSite = CreateCapabilities(*options);
  EXPECT_EQ(oldSite->WalkerDefaultMaxPage, 5);
  EXPECT_EQ(newSite->WalkerDefaultMaxPage, 50);

  // A walker's working copy of the old site.
  auto working = CloneCapabilities(*oldSite);
  EXPECT_EQ(working->AgentSpeedFactor, 2);
  working->ReloadLive(*options);
  EXPECT_EQ(working->AgentSpeedFactor, 7);
  EXPECT_EQ(working->ReadTimeOut, 1234);
  EXPECT_EQ(working->ConnectTimeOut, 1234);
  EXPECT_EQ(working->WalkerDefaultMaxPage, 5);
  EXPECT_EQ(oldSite->AgentSpeedFactor, 2);  // the item's own copy is untouched
}

TEST(SiteWalkerCapabilities, LiveFieldsAreExactlyTheWalkSettingsOfTheOptionsDialog) {
  std::set<std::string> live;
  for (const auto &field : CapabilityFields()) {
    if (field.Live) live.insert(std::string(field.Key));
  }
  const std::set<std::string> expected = {
      "AgentFurtiveMode", "AgentAdaptativeFactor", "AgentAdaptativeUse", "AgentHumanMaxWait",
      "AgentHumanBehaviour", "AgentSpeedFactor", "AgentMaxPause", "FinderIMIEMode", "ScannerMailIEMode",
      "ScannerLinkIEMode", "ExtendedErrors", "WalkerUseBlackList", "SiteSlow", "SiteSlowAdapt",
      "SiteSlowAdaptMaxFactor", "AgentReadTimeOut"};
  EXPECT_EQ(live, expected);
}

TEST(SiteWalkerCapabilities, CloneIsIndependent) {
  auto options = TOptions::CreateDefaults();
  const auto source = CreateCapabilities(*options);
  source->AcceptedTypes = "text";
  source->ReadTimeOut = 9000;
  auto clone = CloneCapabilities(*source);
  EXPECT_EQ(*clone, *source);
  clone->AcceptedTypes = "other";
  clone->ReadTimeOut = 1;
  EXPECT_EQ(source->AcceptedTypes, "text");
  EXPECT_EQ(source->ReadTimeOut, 9000);
}

TEST(SiteWalkerCapabilities, RedirectLimitIsHeldInItsByte) {
  struct Case {
    std::int32_t option;
    std::uint8_t field;
  };
  for (const auto &c : {Case{0, 0}, Case{20, 20}, Case{255, 255}, Case{300, 255}, Case{-4, 0}}) {
    auto options = TOptions::CreateDefaults();
    options->SetParameter("AgentMaxRedirects", c.option);
    EXPECT_EQ(CreateCapabilities(*options)->AgentMaxRedirects, c.field) << c.option;
  }
}

TEST(SiteWalkerProxyOptions, ReadFromTheOptions) {
  auto options = TOptions::CreateDefaults();
  EXPECT_EQ(TSiteWalkerProxyOptions::FromOptions(*options).Port, 8080);
  options->SetParameter("ProxyUse", true);
  options->SetParameter("ProxyBasicAuthentication", true);
  options->SetParameter("ProxyPassword", std::string("secret"));
  options->SetParameter("ProxyPort", std::int32_t{3128});
  options->SetParameter("ProxyServer", std::string("127.0.0.1"));
  options->SetParameter("ProxyUserName", std::string("user"));
  const auto proxy = TSiteWalkerProxyOptions::FromOptions(*options);
  EXPECT_TRUE(proxy.UseProxy);
  EXPECT_TRUE(proxy.BasicAuthentication);
  EXPECT_EQ(proxy.Password, "secret");
  EXPECT_EQ(proxy.Port, 3128);
  EXPECT_EQ(proxy.Server, "127.0.0.1");
  EXPECT_EQ(proxy.UserName, "user");
}

// When the walk warns that the proxy's credentials travel unencrypted, and
// how the proxy is named in that warning.
TEST(SiteWalkerProxyOptions, CredentialsInClearAndTheShownAddress) {
  struct Case {
    bool use, basic;
    std::string server;
    bool inClear;
    std::string shown;
  };
  const Case cases[] = {
      {true, true, "127.0.0.1", true, "127.0.0.1:3128"},
      {true, true, "http://127.0.0.1", true, "http://127.0.0.1:3128"},
      {true, true, "HTTPS://127.0.0.1", false, "HTTPS://127.0.0.1:3128"},
      {true, false, "127.0.0.1", false, "127.0.0.1:3128"},
      {false, true, "127.0.0.1", false, "127.0.0.1:3128"},
      {true, true, "", false, ":3128"},
      // Credentials written into the address never reach the log line.
      {true, true, "http://user:pw@127.0.0.1", true, "http://127.0.0.1:3128"},
      {true, true, "user:p@ss@127.0.0.1", true, "127.0.0.1:3128"},
  };
  for (const Case &c : cases) {
    TSiteWalkerProxyOptions proxy;
    proxy.UseProxy = c.use;
    proxy.BasicAuthentication = c.basic;
    proxy.Server = c.server;
    proxy.Port = 3128;
    EXPECT_EQ(proxy.SendsCredentialsInClear(), c.inClear) << c.server;
    EXPECT_EQ(proxy.ShownAddress(), c.shown) << c.server;
  }
}

}  // namespace
}  // namespace skimbolt
