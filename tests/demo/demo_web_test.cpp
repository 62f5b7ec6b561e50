// The demo web's small static server over real loopback connections, and the
// manifest it serves (the reader's refusals are in demo_manifest_test.cpp).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "DemoWeb.h"
#include "analysis/im/LinkClassifier.h"
#include "platform/EmbeddedData.h"

namespace skimbolt::demo {
namespace {

// Sends `request` to address:port and reads until the server closes; every
// wait is bounded by socket time-outs. Empty on any failure.
std::string Exchange(const std::string &address, std::uint16_t port, const std::string &request) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return {};
  // A 5 s receive and send time-out bounds every recv and send, so a server that never answers or
  // never closes cannot hang the test.
  timeval timeout{5, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  inet_pton(AF_INET, address.c_str(), &to.sin_addr);
  std::string reply;
  // Reading starts only after a full connect and a complete send. MSG_NOSIGNAL turns a peer that
  // has already closed into a send error instead of a SIGPIPE.
  if (connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) == 0 &&
      send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
    char buffer[4096];
    // Reads until recv returns 0, meaning the server closed, or fails, for example on the
    // time-out. The reply is whatever arrived before then.
    for (;;) {
      const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      reply.append(buffer, static_cast<std::size_t>(n));
    }
  }
  close(fd);
  return reply;
}

// A parsed reply. Status stays 0 and Headers stays empty when the text has no blank line ending
// the head. Header names are matched exactly, with case.
struct Reply {
  int Status = 0;
  std::map<std::string, std::string> Headers;
  std::string Body;
  // The header's value; empty when absent.
  std::string Header(const std::string &name) const {
    const auto it = Headers.find(name);
    return it == Headers.end() ? std::string() : it->second;
  }
};

// Splits the head from the body at the first blank line and takes the status from the three
// characters after "HTTP/1.1 ". Each later head line is stored at its first ": ", and a repeated
// name keeps its last value. For example "HTTP/1.1 404 x\r\nContent-Type: text/plain\r\n\r\nNot
// found\n" gives 404, one header and the body "Not found\n". An "HTTP/1.0 " status line leaves
// Status at 0.
Reply ParseReply(const std::string &text) {
  Reply reply;
  const std::size_t headEnd = text.find("\r\n\r\n");
  if (headEnd == std::string::npos) return reply;
  std::string head = text.substr(0, headEnd);
  reply.Body = text.substr(headEnd + 4);
  std::size_t lineEnd = head.find("\r\n");
  const std::string statusLine = head.substr(0, lineEnd);
  // rfind with position 0 is a prefix test.
  if (statusLine.rfind("HTTP/1.1 ", 0) == 0) reply.Status = std::stoi(statusLine.substr(9, 3));
  // lineEnd points at the CRLF ending the previous line, and begin skips past it. The last head
  // line has no CRLF because the head stops before the blank line, so it is read to the end.
  while (lineEnd != std::string::npos) {
    const std::size_t begin = lineEnd + 2;
    lineEnd = head.find("\r\n", begin);
    const std::string line = head.substr(begin, lineEnd == std::string::npos ? std::string::npos : lineEnd - begin);
    const std::size_t colon = line.find(": ");
    if (colon != std::string::npos) reply.Headers[line.substr(0, colon)] = line.substr(colon + 2);
  }
  return reply;
}

// Two sites on separate loopback addresses. A site's title takes the rest of its line, "-" marks
// an absent media type or body file, and a redirecting page adds a location. "{{site:two}}" stands
// for that site's base address.
const char *const kSmallManifest =
    "# two sites\n"
    "site one 127.0.0.2 First\n"
    "site two 127.0.0.3 Second site\n"
    "start one /\n"
    "page one / 200 text/html;charset=utf-8 one.html\n"
    "page one /moved 302 text/html - /\n"
    "page one /away 301 - - {{site:two}}/landing\n"
    "page one /feed.xml 200 application/xml feed.xml\n"
    "page two /landing 200 text/plain two.txt\n";

std::string SmallFiles(std::string_view path) {
  if (path == "one.html") return "<a href=\"{{site:two}}/landing\">two</a> {{site:none}}";
  if (path == "feed.xml") return "<?xml version=\"1.0\"?><rss/>";
  if (path == "two.txt") return "landed";
  return {};
}

// Indices follow manifest order: Sites[1] is "two", Pages[1] is /moved, Pages[2] is /away with "-"
// as its media type, and Pages[4] is /landing, which has no location.
TEST(DemoManifest, ReadsSitesPagesAndStart) {
  const TDemoManifest manifest = ParseDemoManifest(kSmallManifest);
  ASSERT_EQ(manifest.Sites.size(), 2u);
  EXPECT_EQ(manifest.Sites[1].Name, "two");
  EXPECT_EQ(manifest.Sites[1].Address, "127.0.0.3");
  EXPECT_EQ(manifest.Sites[1].Title, "Second site");
  EXPECT_EQ(manifest.StartSite, "one");
  ASSERT_EQ(manifest.Pages.size(), 5u);
  EXPECT_EQ(manifest.Pages[1].Status, 302);
  EXPECT_EQ(manifest.Pages[1].BodyFile, "-");
  EXPECT_EQ(manifest.Pages[1].Location, "/");
  EXPECT_EQ(manifest.Pages[2].MediaType, "-");
  EXPECT_TRUE(manifest.Pages[4].Location.empty());
}

// Each test gets a freshly started web. Ask reaches a site at the address and port that the
// running web reports for it.
class DemoWebServer : public ::testing::Test {
 protected:
  void SetUp() override { web_ = std::make_unique<TDemoWeb>(ParseDemoManifest(kSmallManifest), SmallFiles); }
  Reply Ask(const std::string &site, const std::string &requestText) {
    // FindSite's result is dereferenced, so Ask is only called with site names that exist.
    const std::string address = web_->Manifest().FindSite(site)->Address;
    return ParseReply(Exchange(address, web_->SitePort(site), requestText));
  }
  std::unique_ptr<TDemoWeb> web_;
};

// An empty expected media type or location means the header must be absent, because Reply::Header
// returns "" for a missing name.
TEST_F(DemoWebServer, AnswersOverTheWire) {
  const std::string two = web_->SiteBase("two");
  struct Case {
    const char *site;
    std::string request;
    int status;
    std::string mediaType;  // "" : header absent
    std::string location;   // "" : header absent
    std::string body;
  };
  // The known reference becomes SiteBase("two"), while the unknown "{{site:none}}" must come back
  // unchanged.
  const std::string oneBody = "<a href=\"" + two + "/landing\">two</a> {{site:none}}";
  const std::vector<Case> cases = {
      {"one", "GET / HTTP/1.1\r\nHost: x\r\n\r\n", 200, "text/html;charset=utf-8", "", oneBody},
      {"one", "GET /?q=1 HTTP/1.1\r\n\r\n", 200, "text/html;charset=utf-8", "", oneBody},
      {"one", "HEAD / HTTP/1.1\r\n\r\n", 200, "text/html;charset=utf-8", "", ""},
      {"one", "GET /moved HTTP/1.1\r\n\r\n", 302, "text/html", web_->SiteBase("one") + "/", ""},
      {"one", "GET /away HTTP/1.1\r\n\r\n", 301, "", two + "/landing", ""},
      {"one", "GET /feed.xml HTTP/1.0\r\n\r\n", 200, "application/xml", "", "<?xml version=\"1.0\"?><rss/>"},
      {"two", "GET /landing HTTP/1.1\r\n\r\n", 200, "text/plain", "", "landed"},
      // Pages belong to their own site only.
      {"two", "GET / HTTP/1.1\r\n\r\n", 404, "text/plain", "", "Not found\n"},
      {"one", "GET /missing HTTP/1.1\r\n\r\n", 404, "text/plain", "", "Not found\n"},
      {"one", "POST / HTTP/1.1\r\nContent-Length: 0\r\n\r\n", 405, "text/plain", "", "Method not allowed\n"},
      {"one", "nonsense\r\n\r\n", 400, "text/plain", "", "Bad request\n"},
      {"one", "GET http://elsewhere/ HTTP/1.1\r\n\r\n", 400, "text/plain", "", "Bad request\n"},
  };
  // Every reply, errors included, must carry Connection: close; that close is what ends Exchange's
  // read loop.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.request);
    const Reply reply = Ask(c.site, c.request);
    EXPECT_EQ(reply.Status, c.status);
    EXPECT_EQ(reply.Body, c.body);
    EXPECT_EQ(reply.Header("Content-Type"), c.mediaType);
    EXPECT_EQ(reply.Header("Location"), c.location);
    EXPECT_EQ(reply.Header("Connection"), "close");
  }
}

// HEAD must report the Content-Length of the GET body while sending no body itself.
TEST_F(DemoWebServer, HeadAnnouncesTheLengthOfTheBodyItLeavesOut) {
  const Reply get = Ask("one", "GET / HTTP/1.1\r\n\r\n");
  const Reply head = Ask("one", "HEAD / HTTP/1.1\r\n\r\n");
  ASSERT_FALSE(get.Body.empty());
  EXPECT_EQ(get.Header("Content-Length"), std::to_string(get.Body.size()));
  EXPECT_EQ(head.Header("Content-Length"), std::to_string(get.Body.size()));
  EXPECT_TRUE(head.Body.empty());
}

// The request arrives in four sends 20 ms apart, with the request line split mid-path. The server
// must gather these pieces into one request: RequestCount of 1 shows they were not counted as
// several.
TEST_F(DemoWebServer, RequestArrivingInPiecesIsAnswered) {
  const std::string address = web_->Manifest().FindSite("two")->Address;
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  timeval timeout{5, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(web_->SitePort("two"));
  inet_pton(AF_INET, address.c_str(), &to.sin_addr);
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to), 0);
  for (const std::string piece : {"GET /lan", "ding HTTP/1.1\r\n", "Host: x\r\n", "\r\n"}) {
    ASSERT_EQ(send(fd, piece.data(), piece.size(), MSG_NOSIGNAL), static_cast<ssize_t>(piece.size()));
    usleep(20000);
  }
  std::string text;
  char buffer[1024];
  // Reads until the server closes, with each wait bounded by the 5 s receive time-out set above.
  for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  close(fd);
  const Reply reply = ParseReply(text);
  EXPECT_EQ(reply.Status, 200);
  EXPECT_EQ(reply.Body, "landed");
  EXPECT_EQ(web_->RequestCount(), 1u);
}

TEST_F(DemoWebServer, SitesListenOnTheirOwnAddressesAndStopCleanly) {
  EXPECT_EQ(web_->SiteBase("one").rfind("http://127.0.0.2:", 0), 0u);
  EXPECT_EQ(web_->SiteBase("two").rfind("http://127.0.0.3:", 0), 0u);
  EXPECT_EQ(web_->StartUrl(), web_->SiteBase("one") + "/");
  EXPECT_THROW(web_->SiteBase("three"), EDemoWeb);
  // The first site's port is not served on another loopback address.
  EXPECT_TRUE(Exchange("127.0.0.1", web_->SitePort("one"), "GET / HTTP/1.1\r\n\r\n").empty());

  const std::uint16_t port = web_->SitePort("one");
  // Stop is called twice and the second call must not throw. Afterwards the old port gives an
  // empty exchange.
  web_->Stop();
  web_->Stop();
  EXPECT_TRUE(Exchange("127.0.0.2", port, "GET / HTTP/1.1\r\n\r\n").empty());
}

// The outside address is set after parsing, past the reader's checks, so TDemoWeb itself must
// refuse it. The second web gets an empty body for every file named by a page and must refuse that
// too.
TEST(DemoWeb, RefusesToServeOutsideLoopbackOrWithoutItsFiles) {
  TDemoManifest outside = ParseDemoManifest(kSmallManifest);
  outside.Sites[0].Address = "0.0.0.0";
  EXPECT_THROW(TDemoWeb(outside, SmallFiles), EDemoWeb);

  EXPECT_THROW(TDemoWeb(ParseDemoManifest(kSmallManifest), [](std::string_view) { return std::string(); }),
               EDemoWeb);
}

// The bundled web must be servable, and no link in it may lead a walker off
// the loopback sites: every absolute web address is a demo site or a presence
// service, which the walker only reads and never fetches.
TEST(DemoWebBundle, EveryPageIsThereAndNoLinkLeavesLoopback) {
  // The manifest is read from the embedded data under "demo/", the same store the page bodies come
  // from below.
  const TDemoManifest manifest = ParseDemoManifest(data::Find("demo/manifest.txt"));
  ASSERT_GE(manifest.Sites.size(), 2u);
  // Captures http or https addresses, in any case, up to a quote, an angle bracket or whitespace.
  const std::regex absolute(R"((https?://[^"'<>\s]*))", std::regex::icase);
  const std::regex siteReference(R"(\{\{site:([^}]*)\}\})");
  for (const TDemoPage &page : manifest.Pages) {
    SCOPED_TRACE(page.Site + page.Path);
    // A page without a body file must redirect: Status / 100 is 3, so 301 and 399 pass and 404
    // fails.
    if (page.BodyFile == "-") {
      EXPECT_EQ(page.Status / 100, 3);
      continue;
    }
    const std::string body(data::Find("demo/" + page.BodyFile));
    ASSERT_FALSE(body.empty());
    // Every "{{site:x}}" in a body must name a site of this manifest.
    for (std::sregex_iterator it(body.begin(), body.end(), siteReference), end; it != end; ++it)
      EXPECT_NE(manifest.FindSite((*it)[1].str()), nullptr) << (*it)[0].str();
    for (std::sregex_iterator it(body.begin(), body.end(), absolute), end; it != end; ++it) {
      const std::string link = (*it)[1].str();
      const TLinkKind kind = ClassifyLink(link);
      // A link passes only if its kind's code is greater than kLinkSecurePage's and the kind is
      // not kLinkSkypeStatusRoot. Any other kind fails with the link named.
      EXPECT_TRUE(LinkKindCode(kind) > LinkKindCode(kLinkSecurePage) && kind != kLinkSkypeStatusRoot) << link << " would be walked";
    }
  }

  // Fetches the bundled start page from the start site's own address and port. A 200 with no
  // "{{site:" left shows that references on that page were replaced.
  auto web = TDemoWeb::StartBundled();
  const Reply reply =
      ParseReply(Exchange(web->Manifest().FindSite(web->Manifest().StartSite)->Address,
                          web->SitePort(web->Manifest().StartSite), "GET " + web->Manifest().StartPath + " HTTP/1.1\r\n\r\n"));
  EXPECT_EQ(reply.Status, 200);
  EXPECT_EQ(reply.Body.find("{{site:"), std::string::npos);
  web->Stop();
}

}  // namespace
}  // namespace skimbolt::demo
