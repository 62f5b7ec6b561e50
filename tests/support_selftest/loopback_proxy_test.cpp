// Checks the test web's forward proxy with libcurl as its client.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LoopbackWeb.h"
#include "curl_fetch.h"

namespace skimbolt::loopback {
namespace {

class LoopbackProxyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    site.SetPage("/page.html", LoopbackPage::Html("through the proxy"));
    secure.SetPage("/", LoopbackPage::Html("secure through the proxy"));
  }

  // Empty credentials leave curl sending no Proxy-Authorization header.
  FetchOptions ViaProxy(const std::string& credentials) const {
    FetchOptions options;
    options.proxy = proxy.Url();
    options.proxyCredentials = credentials;
    return options;
  }

  LoopbackWeb web;
  LoopbackSite& site = web.AddSite();
  LoopbackSite& secure = web.AddTlsSite();
  LoopbackProxy& proxy = web.AddProxy("walker", "s3cret:pass");
};

struct CredentialCase {
  const char* name;
  const char* credentials;  // curl's "user:password", empty for none
  long status;
  bool forwarded;
};

TEST_F(LoopbackProxyTest, ForwardsOnlyWithTheRightCredentials) {
  // The prefix case checks that a password which only begins like the right one is refused.
  const std::vector<CredentialCase> cases = {
      {"right", "walker:s3cret:pass", 200, true},
      {"wrong password", "walker:guess", 407, false},
      {"wrong user", "other:s3cret:pass", 407, false},
      {"password prefix", "walker:s3cret", 407, false},
      {"missing", "", 407, false},
  };
  std::size_t forwarded = 0;
  std::size_t refused = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FetchResult result = Fetch(site.Url("/page.html"), ViaProxy(c.credentials));
    ASSERT_EQ(result.code, CURLE_OK) << curl_easy_strerror(result.code);
    EXPECT_EQ(result.status, c.status);
    (c.forwarded ? forwarded : refused) += 1;
    EXPECT_EQ(proxy.ForwardedCount(), forwarded);
    EXPECT_EQ(proxy.AuthRefusedCount(), refused);
    EXPECT_EQ(site.GetCount("/page.html"), forwarded);
    if (c.forwarded) {
      EXPECT_EQ(result.body, "through the proxy");
    } else {
      EXPECT_NE(result.Header("Proxy-Authenticate").find("Basic"), std::string::npos);
    }
  }
  const auto requests = proxy.Requests();
  // Refused requests are recorded too, one entry per case. front is the right-credential case and
  // back is the missing one.
  ASSERT_EQ(requests.size(), cases.size());
  EXPECT_EQ(requests.front().target, site.Url("/page.html"));  // absolute form
  EXPECT_EQ(requests.front().Header("Proxy-Authorization"), BasicCredentials("walker", "s3cret:pass"));
  EXPECT_FALSE(requests.back().HasHeader("Proxy-Authorization"));
  // The site sees an origin-form request without the proxy's credentials.
  auto seen = site.LastRequest("/page.html");
  ASSERT_TRUE(seen.has_value());
  EXPECT_FALSE(seen->HasHeader("Proxy-Authorization"));
  EXPECT_EQ(seen->Header("Host"), site.Authority());
}

TEST_F(LoopbackProxyTest, ForwardsHeadRequestsAndStatusCodes) {
  site.SetPage("/gone", LoopbackPage::Status(404));
  FetchOptions head = ViaProxy("walker:s3cret:pass");
  head.head = true;
  FetchResult result = Fetch(site.Url("/page.html"), head);
  ASSERT_EQ(result.code, CURLE_OK);
  EXPECT_EQ(result.status, 200);
  // 17 is the byte length of "through the proxy", announced even though a HEAD answer carries no
  // body.
  EXPECT_EQ(result.Header("Content-Length"), "17");
  EXPECT_EQ(site.HeadCount("/page.html"), 1u);
  EXPECT_EQ(site.GetCount("/page.html"), 0u);

  EXPECT_EQ(Fetch(site.Url("/gone"), ViaProxy("walker:s3cret:pass")).status, 404);
  // Forwarded targets are kept in order of arrival, as absolute URLs.
  EXPECT_EQ(proxy.ForwardedTargets(), (std::vector<std::string>{site.Url("/page.html"), site.Url("/gone")}));
}

TEST_F(LoopbackProxyTest, RefusesTargetsOutsideLoopbackWithoutConnecting) {
  // Documentation-only addresses and names; the proxy must answer 403 itself.
  const std::vector<std::string> targets = {
      "http://203.0.113.7/index.html",
      "http://198.51.100.20:8080/",
      "http://host.invalid/page",
      "http://127.0.0.1.host.invalid/",
  };
  // The last target begins like a loopback address but is a name under another domain, and it is
  // refused like the rest.
  for (const auto& target : targets) {
    SCOPED_TRACE(target);
    FetchResult result = Fetch(target, ViaProxy("walker:s3cret:pass"));
    ASSERT_EQ(result.code, CURLE_OK) << curl_easy_strerror(result.code);
    EXPECT_EQ(result.status, 403);
  }
  EXPECT_EQ(proxy.TargetRefusedCount(), targets.size());
  EXPECT_EQ(proxy.ForwardedCount(), 0u);
  EXPECT_TRUE(proxy.ForwardedTargets().empty());
}

TEST_F(LoopbackProxyTest, TunnelsTlsToLoopbackSitesOnly) {
  FetchOptions options = ViaProxy("walker:s3cret:pass");
  options.tunnel = true;
  // verifyPeer is off by default, so the self-signed certificate at the end of the tunnel is
  // accepted.
  FetchResult result = Fetch(secure.Url("/"), options);
  ASSERT_EQ(result.code, CURLE_OK) << curl_easy_strerror(result.code);
  EXPECT_EQ(result.connectStatus, 200);
  EXPECT_EQ(result.body, "secure through the proxy");
  EXPECT_EQ(secure.GetCount("/"), 1u);
  // A tunnel is recorded by its CONNECT authority (host:port), not by a URL.
  EXPECT_EQ(proxy.ForwardedTargets(), std::vector<std::string>{secure.Authority()});

  FetchResult outside = Fetch("https://203.0.113.7/", options);
  EXPECT_NE(outside.code, CURLE_OK);
  // curl fails the transfer when CONNECT is refused, yet connectStatus still holds the proxy's
  // 403.
  EXPECT_EQ(outside.connectStatus, 403);

  FetchOptions noCredentials = ViaProxy("");
  noCredentials.tunnel = true;
  FetchResult refused = Fetch(secure.Url("/"), noCredentials);
  EXPECT_NE(refused.code, CURLE_OK);
  EXPECT_EQ(refused.connectStatus, 407);
  // Only the outside CONNECT counts as a target refusal; the missing credentials count as an auth
  // refusal instead.
  EXPECT_EQ(proxy.TargetRefusedCount(), 1u);
  EXPECT_EQ(proxy.AuthRefusedCount(), 1u);
  // The refused tunnel never reached the site, so its count stays at one.
  EXPECT_EQ(secure.GetCount("/"), 1u);
}

TEST(LoopbackProxy, WithoutUserNameAsksForNoCredentials) {
  LoopbackWeb web;
  LoopbackSite& site = web.AddSite();
  site.SetPage("/", LoopbackPage::Html("open"));
  LoopbackProxy& proxy = web.AddProxy("", "");
  FetchOptions options;
  options.proxy = proxy.Url();
  FetchResult result = Fetch(site.Url("/"), options);
  EXPECT_EQ(result.status, 200);
  EXPECT_EQ(result.body, "open");
  EXPECT_EQ(proxy.ForwardedCount(), 1u);
}

TEST(LoopbackProxy, AnswersBadGatewayWhenTheLoopbackTargetIsDown) {
  LoopbackWeb web;
  LoopbackSite& site = web.AddSite();
  const std::string url = site.Url("/");
  // The URL is taken before stopping, so it names the site's now-closed address and port.
  site.Stop();
  LoopbackProxy& proxy = web.AddProxy("", "");
  FetchOptions options;
  options.proxy = proxy.Url();
  // The loopback target passes the proxy's check but cannot be reached, so the proxy answers 502
  // itself.
  EXPECT_EQ(Fetch(url, options).status, 502);
}

TEST(LoopbackProxy, BasicCredentialsEncodeUserAndPassword) {
  // The joined user:password lengths are 19, 2, 4 and 7 bytes. Each leaves one or two bytes over a
  // multiple of three, so both padding forms are covered, along with an empty password.
  const std::vector<std::pair<std::pair<std::string, std::string>, std::string>> cases = {
      {{"Aladdin", "open sesame"}, "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ=="},
      {{"a", ""}, "Basic YTo="},
      {{"ab", "c"}, "Basic YWI6Yw=="},
      {{"abc", "def"}, "Basic YWJjOmRlZg=="},
  };
  for (const auto& [input, expected] : cases)
    EXPECT_EQ(BasicCredentials(input.first, input.second), expected) << input.first;
}

}  // namespace
}  // namespace skimbolt::loopback
