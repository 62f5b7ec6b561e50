/*
 * Drives THttpClient against LoopbackWeb, whose sites serve configured pages, count HEAD and GET
 * requests per path and keep the last request of each path; it also provides TLS sites and an
 * authenticating proxy. The tests cover request headers, the sorting of failures into
 * THttpErrorKind, time-outs, connection failures, redirections, compressed bodies, cookies,
 * certificate checks, the proxy, Abort, the body limit, answer headers and URL escaping. Failing
 * fetches go through CatchHttpError, which also checks each error's class name and readable text.
 * FullBacklogListener and UnusedPort build a connect time-out and a refused connection from raw
 * sockets, with no server.
 */
#include "platform/HttpClient.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "LoopbackWeb.h"
#include "catalog/MessageCatalog.h"
#include "crawl/HttpFailureText.h"

namespace skimbolt {
namespace {

using loopback::ContentCoding;
using loopback::LoopbackPage;
using loopback::LoopbackWeb;
using loopback::Millis;
using namespace std::chrono_literals;

// Three-second time-outs keep failing fetches short while giving loopback answers ample time; the
// fixed user agent is checked in the header tests.
THttpClientSettings QuickSettings() {
  THttpClientSettings s;
  s.ReadTimeOutMs = 3000;
  s.ConnectTimeOutMs = 3000;
  s.UserAgent = "TestAgent/1.0";
  return s;
}

// The class name shown in log lines for each kind.
const char *ExpectedClassName(THttpErrorKind kind) {
  // Every kind has a case, so the empty string after the switch is reached only by a value outside
  // the enum, and the comparison then fails.
  switch (kind) {
    case THttpErrorKind::Protocol: return "EHttpProtocolError";
    case THttpErrorKind::ReadTimeout: return "EHttpReadTimeout";
    case THttpErrorKind::ConnectTimeout: return "EHttpConnectTimeout";
    case THttpErrorKind::ConnClosedGracefully: return "EHttpConnClosedGracefully";
    case THttpErrorKind::Aborted: return "EHttpAborted";
    case THttpErrorKind::Other: return "EHttpError";
  }
  return "";
}

// What a failed fetch threw.
struct Caught {
  // Other is only the default; CatchHttpError fills every field from the error it caught.
  THttpErrorKind kind = THttpErrorKind::Other;
  std::string className;
  int status = 0;  // protocol errors only
  std::string message;
};

// Runs `fetch` and returns the error it threw; fails the test when it threw nothing.
template <typename Fetch>
std::optional<Caught> CatchHttpError(Fetch fetch) {
  // status stays 0 unless the error is an EHttpProtocolError, found by dynamic_cast.
  try {
    fetch();
  } catch (const EHttpError &e) {
    Caught caught{e.Kind(), e.ClassName(), 0, HttpFailureText(e)};
    EXPECT_EQ(caught.className, ExpectedClassName(e.Kind())) << caught.message;
    // Every failure has a readable text (the catalog's, or the figure the client handed up).
    EXPECT_FALSE(caught.message.empty());
    // A message that contains kMissingCatalogText counts as unreadable, so this check fails on it.
    EXPECT_EQ(caught.message.find(kMissingCatalogText), std::string::npos) << caught.message;
    if (const auto *protocol = dynamic_cast<const EHttpProtocolError *>(&e)) caught.status = protocol->Status();
    return caught;
  }
  // Reaching this line means fetch returned normally; the nullopt makes the caller's
  // ASSERT_TRUE(error) stop that case.
  ADD_FAILURE() << "no error thrown";
  return std::nullopt;
}

class HttpClientTest : public ::testing::Test {
 protected:
  // One LoopbackWeb per test; sites added by a test live until the fixture ends.
  LoopbackWeb web;
};

TEST_F(HttpClientTest, HeadAndGetWithTheRequestHeaders) {
  auto &site = web.AddSite();
  site.SetPage("/page", LoopbackPage::Typed("text/html; charset=utf-8", "<html>hello</html>"));
  THttpClientSettings settings = QuickSettings();
  settings.Referer = "http://fr.example.net/r/tr/abc";
  THttpClient client(settings);

  // HEAD reports the announced length, 18 bytes: "<html>" 6 + "hello" 5 + "</html>" 7. It carries
  // no body and counts as a HEAD only.
  const THttpResponse head = client.Head(site.Url("/page"));
  EXPECT_EQ(head.StatusCode, 200);
  EXPECT_EQ(head.ContentType, "text/html; charset=utf-8");
  ASSERT_TRUE(head.ContentLength.has_value());
  EXPECT_EQ(*head.ContentLength, 18);
  EXPECT_TRUE(head.Body.empty());
  EXPECT_EQ(site.HeadCount("/page"), 1u);
  EXPECT_EQ(site.GetCount("/page"), 0u);

  const THttpResponse get = client.Get(site.Url("/page"));
  EXPECT_EQ(get.StatusCode, 200);
  EXPECT_EQ(get.Body, "<html>hello</html>");
  // Without a redirection the final URL is the one requested.
  EXPECT_EQ(get.FinalURL, site.Url("/page"));
  EXPECT_EQ(site.GetCount("/page"), 1u);

  const auto request = site.LastRequest("/page");
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->version, "HTTP/1.1");
  const std::pair<const char *, const char *> expected[] = {
      {"Accept", "*/*"},          {"Accept-Charset", "*"},      {"Accept-Encoding", "*"},
      {"Accept-Language", "*"},   {"User-Agent", "TestAgent/1.0"},
      {"Referer", "http://fr.example.net/r/tr/abc"}};
  for (const auto &[name, value] : expected) EXPECT_EQ(request->Header(name), value) << name;
}

TEST_F(HttpClientTest, NoRefererHeaderWhenEmpty) {
  auto &site = web.AddSite();
  site.SetPage("/", LoopbackPage::Html("x"));
  THttpClient client(QuickSettings());
  client.Get(site.Url("/"));
  const auto request = site.LastRequest("/");
  ASSERT_TRUE(request.has_value());
  // QuickSettings sets no referer, so the header is left out rather than sent empty; no Cookie
  // either, since this site sets none.
  EXPECT_FALSE(request->HasHeader("Referer"));
  EXPECT_FALSE(request->HasHeader("Cookie"));
}

TEST_F(HttpClientTest, SetRefererChangesTheNextRequestsAndKeepsTheCookies) {
  auto &site = web.AddSite();
  LoopbackPage first = LoopbackPage::Html("first");
  first.cookies = {"session=abc; Path=/"};
  site.SetPage("/first", first);
  site.SetPage("/next", LoopbackPage::Html("next"));
  THttpClientSettings settings = QuickSettings();
  settings.Referer = "http://start.example/";
  THttpClient client(settings);
  client.Get(site.Url("/first"));
  EXPECT_EQ(site.LastRequest("/first")->Header("Referer"), "http://start.example/");

  struct Case {
    std::string referer;  // empty: no header at all
  };
  // For the empty case the header is absent, and Header returns "" for an absent name, so the
  // equality below holds for all three cases.
  const std::vector<Case> cases = {{"http://other.example/page"}, {""}, {"http://again.example/"}};
  for (const Case &c : cases) {
    client.SetReferer(c.referer);
    client.Get(site.Url("/next"));
    const auto request = site.LastRequest("/next");
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->HasHeader("Referer"), !c.referer.empty()) << c.referer;
    EXPECT_EQ(request->Header("Referer"), c.referer);
    // The cookie stored by /first is still sent after each SetReferer, so changing the referer
    // leaves the client's cookies in place.
    EXPECT_EQ(request->Header("Cookie"), "session=abc") << c.referer;
    EXPECT_EQ(request->Header("User-Agent"), "TestAgent/1.0");
    EXPECT_EQ(client.Settings().Referer, c.referer);
  }
}

TEST_F(HttpClientTest, AnnouncedLength) {
  auto &site = web.AddSite();
  LoopbackPage unknown = LoopbackPage::Html("no length here");
  // Without Content-Length the optional stays empty and the body is read to its end.
  unknown.sendContentLength = false;
  site.SetPage("/unknown", unknown);
  LoopbackPage big = LoopbackPage::Html("short");
  // 5,000,000,000 exceeds 2^32 (about 4.29 billion), so the length must be held in 64 bits; it is
  // read through HEAD, which reads no body, so the 5-byte body never conflicts with it.
  big.announcedLength = 5000000000ULL;  // above 32 bits
  site.SetPage("/big", big);

  THttpClient client(QuickSettings());
  const THttpResponse none = client.Get(site.Url("/unknown"));
  EXPECT_FALSE(none.ContentLength.has_value());
  EXPECT_EQ(none.Body, "no length here");
  const THttpResponse head = client.Head(site.Url("/big"));
  ASSERT_TRUE(head.ContentLength.has_value());
  EXPECT_EQ(*head.ContentLength, 5000000000LL);
}

TEST_F(HttpClientTest, StatusClassification) {
  auto &site = web.AddSite();
  struct Case {
    int status;
    bool error;
  } cases[] = {{200, false}, {204, false}, {299, false}, {400, true}, {403, true},
               {404, true},  {410, true},  {500, true},  {503, true}};
  // 2xx answers come back as responses, while 4xx and 5xx are thrown as protocol errors, for HEAD
  // and GET alike, each with a fresh client.
  for (const Case &c : cases) {
    const std::string path = "/s" + std::to_string(c.status);
    site.SetPage(path, LoopbackPage::Status(c.status));
    for (const bool head : {true, false}) {
      THttpClient client(QuickSettings());
      if (!c.error) {
        const THttpResponse r = head ? client.Head(site.Url(path)) : client.Get(site.Url(path));
        EXPECT_EQ(r.StatusCode, c.status);
        continue;
      }
      auto error = CatchHttpError([&] { head ? client.Head(site.Url(path)) : client.Get(site.Url(path)); });
      ASSERT_TRUE(error) << c.status;
      EXPECT_EQ(error->kind, THttpErrorKind::Protocol) << c.status;
      EXPECT_STREQ(error->className.c_str(), "EHttpProtocolError");
      EXPECT_EQ(error->status, c.status);
      // The readable text must contain the status number, e.g. "404".
      EXPECT_NE(std::string(error->message).find(std::to_string(c.status)), std::string::npos) << error->message;
    }
  }
}

TEST_F(HttpClientTest, ProtocolErrorsCarryTheMediaFiguresOfTheirAnswer) {
  auto &site = web.AddSite();
  struct Case {
    int status;
    std::string mediaType;
    std::string body;
    bool sendLength;
  };
  // The 503 case sends neither a media type nor a length, so the error must report an empty
  // ContentType and no length.
  const std::vector<Case> cases = {{404, "text/html", "<p>missing</p>", true},
                                   {500, "image/png", "png bytes", true},
                                   {503, "", "down", false}};
  for (const Case &c : cases) {
    const std::string path = "/e" + std::to_string(c.status);
    LoopbackPage page = LoopbackPage::Typed(c.mediaType, c.body);
    page.status = c.status;
    page.sendContentLength = c.sendLength;
    site.SetPage(path, page);
    for (const bool head : {true, false}) {
      SCOPED_TRACE(path + (head ? " HEAD" : " GET"));
      THttpClient client(QuickSettings());
      try {
        head ? client.Head(site.Url(path)) : client.Get(site.Url(path));
        ADD_FAILURE() << "no error thrown";
      } catch (const EHttpProtocolError &e) {
        EXPECT_EQ(e.Status(), c.status);
        EXPECT_EQ(e.ContentType(), c.mediaType);
        EXPECT_EQ(e.ContentLength().has_value(), c.sendLength);
        // The reported length is the body's size, e.g. 14 for "<p>missing</p>".
        if (c.sendLength && e.ContentLength()) {
          EXPECT_EQ(*e.ContentLength(), static_cast<std::int64_t>(c.body.size()));
        }
      }
    }
  }
}

TEST_F(HttpClientTest, ReadTimeOutCountsSilenceNotTotalTime) {
  auto &site = web.AddSite();
  LoopbackPage silent = LoopbackPage::Html("late");
  silent.headerDelay = 2000ms;
  site.SetPage("/silent", silent);
  LoopbackPage stalls = LoopbackPage::Html(std::string(400, 'x'));
  stalls.trickleChunk = 100;
  stalls.trickleDelay = 1500ms;  // the body stops for longer than the time-out
  site.SetPage("/stalls", stalls);
  LoopbackPage trickles = LoopbackPage::Html(std::string(1000, 'y'));
  trickles.trickleChunk = 100;
  trickles.trickleDelay = 80ms;  // 10 pieces: longer in total than the time-out, never silent that long
  site.SetPage("/trickles", trickles);

  // Against a 400 ms read time-out, the 2000 ms header delay and the 1500 ms pause both exceed it.
  // The trickle's pauses of 80 ms never do, although its roughly 800 ms in total is twice the
  // time-out.
  THttpClientSettings settings = QuickSettings();
  settings.ReadTimeOutMs = 400;
  for (const char *path : {"/silent", "/stalls"}) {
    THttpClient client(settings);
    auto error = CatchHttpError([&] { client.Get(site.Url(path)); });
    ASSERT_TRUE(error) << path;
    EXPECT_EQ(error->kind, THttpErrorKind::ReadTimeout) << path << ": " << error->message;
  }
  THttpClient client(settings);
  EXPECT_EQ(client.Get(site.Url("/trickles")).Body, std::string(1000, 'y'));
  // ReadTimeOut reports the value from the settings.
  EXPECT_EQ(client.ReadTimeOut(), 400);
}

TEST_F(HttpClientTest, GrownTimeOutsApplyToTheNextRequest) {
  auto &site = web.AddSite();
  LoopbackPage slow = LoopbackPage::Html("slow");
  slow.headerDelay = 700ms;
  site.SetPage("/slow", slow);
  THttpClientSettings settings = QuickSettings();
  settings.ReadTimeOutMs = 300;
  THttpClient client(settings);
  auto error = CatchHttpError([&] { client.Get(site.Url("/slow")); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind, THttpErrorKind::ReadTimeout);
  // The same client is reused after its time-out failure; once both time-outs are raised to 5000
  // ms the 700 ms delay passes, so the new values take effect on the next request.
  client.SetTimeOuts(5000, 5000);
  EXPECT_EQ(client.ReadTimeOut(), 5000);
  EXPECT_EQ(client.ConnectTimeOut(), 5000);
  EXPECT_EQ(client.Get(site.Url("/slow")).Body, "slow");
}

// A loopback listener whose accept queue is full: further connection attempts
// get no answer, so a client waits until its connect time-out.
class FullBacklogListener {
 public:
  // Port 0 lets the system pick a free port, read back by getsockname; if bind or listen fails,
  // port_ stays 0, which the test asserts against.
  FullBacklogListener() {
    listenFd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(0x7F000001);
    address.sin_port = 0;
    if (bind(listenFd_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || listen(listenFd_, 0) != 0)
      return;
    socklen_t length = sizeof address;
    getsockname(listenFd_, reinterpret_cast<sockaddr *>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Nothing ever accepts on this listener, so these four non-blocking connections stay queued
    // and the backlog of 0 is full when the client tries to connect.
    for (int i = 0; i < 4; ++i) {
      const int fd = socket(AF_INET, SOCK_STREAM, 0);
      fcntl(fd, F_SETFL, O_NONBLOCK);
      connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
      fillers_.push_back(fd);
    }
    std::this_thread::sleep_for(50ms);  // let the handshakes of the fillers settle
  }
  // The filler sockets are closed before the listener they occupy.
  ~FullBacklogListener() {
    for (int fd : fillers_) close(fd);
    if (listenFd_ >= 0) close(listenFd_);
  }
  std::uint16_t Port() const { return port_; }

 private:
  int listenFd_ = -1;
  std::uint16_t port_ = 0;
  std::vector<int> fillers_;
};

// Binding to port 0 and closing at once yields a port with no listener, so a connection there is
// refused instead of timing out.
std::uint16_t UnusedPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(0x7F000001);
  bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
  close(fd);  // nothing listens there any more
  return ntohs(address.sin_port);
}

TEST_F(HttpClientTest, ConnectTimeOutAndRefusedConnection) {
  FullBacklogListener listener;
  ASSERT_NE(listener.Port(), 0);
  THttpClientSettings settings = QuickSettings();
  settings.ConnectTimeOutMs = 400;
  settings.ReadTimeOutMs = 400;
  {
    THttpClient client(settings);
    const auto start = std::chrono::steady_clock::now();
    auto error = CatchHttpError([&] { client.Get("http://127.0.0.1:" + std::to_string(listener.Port()) + "/"); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, THttpErrorKind::ConnectTimeout) << error->message;
    // The 10 s bound, far above the 400 ms time-out, shows the client gave up by its own connect
    // time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  }
  {
    THttpClient client(settings);
    auto error = CatchHttpError([&] { client.Get("http://127.0.0.1:" + std::to_string(UnusedPort()) + "/"); });
    ASSERT_TRUE(error);
    // A refused connection is not a time-out: it comes as the general kind and class EHttpError.
    EXPECT_EQ(error->kind, THttpErrorKind::Other) << error->message;
    EXPECT_STREQ(error->className.c_str(), "EHttpError");
  }
}

TEST_F(HttpClientTest, ConnectionClosedByTheServer) {
  auto &site = web.AddSite();
  LoopbackPage nothing;
  // One page closes the connection before any answer; the other announces 100000 bytes, sends the
  // 15 of "only part of it" and closes. Both must be reported as ConnClosedGracefully.
  nothing.closeWithoutAnswer = true;
  site.SetPage("/nothing", nothing);
  LoopbackPage cut = LoopbackPage::Html("only part of it");
  cut.announcedLength = 100000;
  site.SetPage("/cut", cut);
  for (const char *path : {"/nothing", "/cut"}) {
    THttpClient client(QuickSettings());
    auto error = CatchHttpError([&] { client.Get(site.Url(path)); });
    ASSERT_TRUE(error) << path;
    EXPECT_EQ(error->kind, THttpErrorKind::ConnClosedGracefully) << path << ": " << error->message;
  }
}

TEST_F(HttpClientTest, RedirectionsFollowedHopByHop) {
  auto &site = web.AddSite();
  auto &other = web.AddSite();
  site.SetPage("/a", LoopbackPage::Redirect(302, "/b"));
  // "c" is resolved against /b, whose folder is "/", giving /c.
  site.SetPage("/b", LoopbackPage::Redirect(301, "c"));  // relative to /
  site.SetPage("/c", LoopbackPage::Redirect(307, other.Url("/there")));
  other.SetPage("/there", LoopbackPage::Html("arrived"));

  std::vector<std::pair<std::string, int>> hops;
  THttpClientSettings settings = QuickSettings();
  // The handler is called once per hop with the absolute target and the status that led there;
  // returning true lets the client follow it.
  settings.OnRedirect = [&](const std::string &url, int status) {
    hops.emplace_back(url, status);
    return true;
  };
  THttpClient client(settings);
  const THttpResponse r = client.Get(site.Url("/a"));
  EXPECT_EQ(r.StatusCode, 200);
  EXPECT_EQ(r.Body, "arrived");
  EXPECT_EQ(r.FinalURL, other.Url("/there"));
  // Three hops: 302, 301, 307; the limit was not reached.
  EXPECT_EQ(r.Redirections, 3);
  EXPECT_FALSE(r.RedirectLimitReached);
  const std::vector<std::pair<std::string, int>> expected = {
      {site.Url("/b"), 302}, {site.Url("/c"), 301}, {other.Url("/there"), 307}};
  EXPECT_EQ(hops, expected);
}

TEST_F(HttpClientTest, EveryRedirectStatusIsFollowedKeepingTheMethod) {
  auto &site = web.AddSite();
  site.SetPage("/target", LoopbackPage::Html("t"));
  for (const int status : {301, 302, 303, 307, 308}) {
    const std::string from = "/from" + std::to_string(status);
    site.SetPage(from, LoopbackPage::Redirect(status, "/target"));
    for (const bool head : {true, false}) {
      // Records are cleared per case so the counts reflect this fetch alone; the target gets the
      // request's own method for every status, 303 included.
      site.ClearRecords();
      THttpClient client(QuickSettings());
      const THttpResponse r = head ? client.Head(site.Url(from)) : client.Get(site.Url(from));
      EXPECT_EQ(r.StatusCode, 200) << status;
      EXPECT_EQ(r.Redirections, 1) << status;
      EXPECT_EQ(site.HeadCount("/target"), head ? 1u : 0u) << status;
      EXPECT_EQ(site.GetCount("/target"), head ? 0u : 1u) << status;
    }
  }
}

TEST_F(HttpClientTest, RedirectionsNotFollowed) {
  auto &site = web.AddSite();
  site.SetPage("/moved", LoopbackPage::Redirect(302, "/new"));
  site.SetPage("/new", LoopbackPage::Html("new"));
  site.SetPage("/ftp", LoopbackPage::Redirect(301, "ftp://127.0.0.1/file"));
  auto &secure = web.AddTlsSite();
  secure.SetPage("/new", LoopbackPage::Html("secure new"));
  site.SetPage("/tohttps", LoopbackPage::Redirect(301, secure.Url("/new")));

  // handle sets HandleRedirects, accept is what OnRedirect returns, tls sets EnableTls, and
  // callbacks is the expected number of handler calls. In every case the client returns the 3xx
  // answer with its Location and neither target is requested.
  struct Case {
    const char *name;
    bool handle;
    bool accept;
    bool tls;
    const char *path;
    std::size_t callbacks;
  } cases[] = {
      {"following off", false, true, true, "/moved", 0},
      {"handler refuses", true, false, true, "/moved", 1},
      {"not a web scheme", true, true, true, "/ftp", 0},
      {"https target without TLS: reported, not fetched", true, true, false, "/tohttps", 1},
  };
  // The ftp target is dropped without consulting the handler (0 calls), while the https target
  // without TLS reaches the handler once and is still not fetched.
  for (const Case &c : cases) {
    site.ClearRecords();
    std::size_t calls = 0;
    THttpClientSettings settings = QuickSettings();
    settings.HandleRedirects = c.handle;
    settings.EnableTls = c.tls;
    settings.OnRedirect = [&](const std::string &, int) {
      ++calls;
      return c.accept;
    };
    THttpClient client(settings);
    const THttpResponse r = client.Get(site.Url(c.path));
    EXPECT_GE(r.StatusCode, 300) << c.name;
    EXPECT_LT(r.StatusCode, 400) << c.name;
    EXPECT_EQ(r.Redirections, 0) << c.name;
    EXPECT_FALSE(r.Header("Location").empty()) << c.name;
    EXPECT_EQ(calls, c.callbacks) << c.name;
    EXPECT_EQ(site.RequestCount("/new"), 0u) << c.name;
    EXPECT_EQ(secure.RequestCount("/new"), 0u) << c.name;
  }
}

TEST_F(HttpClientTest, RedirectionLimit) {
  auto &site = web.AddSite();
  site.SetPage("/loop1", LoopbackPage::Redirect(302, "/loop2"));
  site.SetPage("/loop2", LoopbackPage::Redirect(302, "/loop1"));
  // The two pages point at each other. With limit n the client follows n hops, calls the handler n
  // times and returns the next 302 with RedirectLimitReached; with 0 no hop is followed and the
  // flag is still set.
  for (const int limit : {0, 1, 3}) {
    int calls = 0;
    THttpClientSettings settings = QuickSettings();
    settings.MaxRedirects = limit;
    settings.OnRedirect = [&](const std::string &, int) {
      ++calls;
      return true;
    };
    THttpClient client(settings);
    const THttpResponse r = client.Get(site.Url("/loop1"));
    EXPECT_EQ(r.StatusCode, 302) << limit;
    EXPECT_TRUE(r.RedirectLimitReached) << limit;
    EXPECT_EQ(r.Redirections, limit);
    EXPECT_EQ(calls, limit);
  }
}

TEST_F(HttpClientTest, CompressedBodies) {
  auto &site = web.AddSite();
  std::string text;
  // About 2000 similar lines make the page long and repetitive, so each coding actually shrinks
  // it.
  for (int i = 0; i < 2000; ++i) text += "line " + std::to_string(i) + " of a compressible page\n";
  const ContentCoding codings[] = {ContentCoding::Identity, ContentCoding::Gzip, ContentCoding::Deflate,
                                   ContentCoding::RawDeflate};
  for (const ContentCoding coding : codings) {
    // The coding's enum value only gives each coding its own path.
    const std::string path = "/c" + std::to_string(static_cast<int>(coding));
    LoopbackPage page = LoopbackPage::Html(text);
    page.coding = coding;
    site.SetPage(path, page);
    {
      THttpClient client(QuickSettings());
      EXPECT_EQ(client.Get(site.Url(path)).Body, text) << path;
    }
    {
      // Off: the client asks for plain bodies and never decodes what it gets.
      THttpClientSettings settings = QuickSettings();
      // The server sends the coded body regardless of what was asked for, so the body equal to
      // EncodeContent's output shows the client left it undecoded.
      settings.HandleCompressed = false;
      THttpClient client(settings);
      EXPECT_EQ(client.Get(site.Url(path)).Body, loopback::EncodeContent(text, coding)) << path;
      EXPECT_EQ(site.LastRequest(path)->Header("Accept-Encoding"), "identity");
    }
  }
}

TEST_F(HttpClientTest, CookiesStoredReportedAndSentBack) {
  auto &site = web.AddSite();
  LoopbackPage login = LoopbackPage::Redirect(302, "/sub/home");
  // The cookie naming another domain is not kept, so only two are reported. session has no expiry,
  // so its ExpiresText is empty, and pref's Max-Age gives it one. A cookie without Domain gets the
  // site's address.
  login.cookies = {"session=abc123; Path=/", "pref=dark; Path=/sub; Max-Age=3600",
                   "foreign=1; Domain=elsewhere.example"};
  site.SetPage("/login", login);
  site.SetPage("/sub/home", LoopbackPage::Html("home"));
  site.SetPage("/other", LoopbackPage::Html("other"));

  std::vector<THttpCookie> reported;
  THttpClientSettings settings = QuickSettings();
  settings.OnCookie = [&](const THttpCookie &cookie) { reported.push_back(cookie); };
  THttpClient client(settings);
  client.Get(site.Url("/login"));
  ASSERT_EQ(reported.size(), 2u);
  EXPECT_EQ(reported[0].Name, "session");
  EXPECT_EQ(reported[0].Value, "abc123");
  EXPECT_EQ(reported[0].Path, "/");
  EXPECT_EQ(reported[0].Domain, site.Address());
  EXPECT_TRUE(reported[0].ExpiresText.empty());
  EXPECT_EQ(reported[1].Name, "pref");
  EXPECT_EQ(reported[1].Path, "/sub");
  EXPECT_FALSE(reported[1].ExpiresText.empty());
  EXPECT_TRUE(reported[1].Expires.has_value());

  // The redirected hop already carries them, longest path first.
  EXPECT_EQ(site.LastRequest("/sub/home")->Header("Cookie"), "pref=dark; session=abc123");
  // /other lies outside /sub, so only the cookie with Path=/ is sent.
  client.Get(site.Url("/other"));
  EXPECT_EQ(site.LastRequest("/other")->Header("Cookie"), "session=abc123");

  // Off: nothing kept, nothing sent, nothing reported.
  reported.clear();
  // UseCookies is changed after the first client was built and only affects plain; OnCookie stays
  // set and must still not be called.
  settings.UseCookies = false;
  THttpClient plain(settings);
  plain.Get(site.Url("/login"));
  EXPECT_TRUE(reported.empty());
  // The first client's stored cookies are not sent by plain, so each client keeps its own cookies.
  EXPECT_FALSE(site.LastRequest("/sub/home")->HasHeader("Cookie"));
  EXPECT_EQ(plain.Cookies().Size(), 0u);
}

// QuickSettings leaves VerifyPeer unset, and then the self-signed certificate is accepted; with
// EnableTls off the https fetch fails with the general kind.
TEST_F(HttpClientTest, TlsSiteWithSelfSignedCertificate) {
  auto &site = web.AddTlsSite();
  site.SetPage("/secure", LoopbackPage::Html("secret page"));
  THttpClient client(QuickSettings());
  const THttpResponse r = client.Get(site.Url("/secure"));
  EXPECT_EQ(r.Body, "secret page");
  EXPECT_EQ(client.Head(site.Url("/secure")).StatusCode, 200);

  THttpClientSettings settings = QuickSettings();
  settings.EnableTls = false;
  THttpClient noTls(settings);
  auto error = CatchHttpError([&] { noTls.Get(site.Url("/secure")); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind, THttpErrorKind::Other);
}

// With VerifyPeer the server must prove who it is before anything is sent:
// a certificate that does not lead to a trusted authority, or that names
// another host, fails the handshake and the server never sees a request.
TEST_F(HttpClientTest, VerifyPeerChecksTheAuthorityAndTheHostName) {
  auto &site = web.AddTlsSite();
  site.SetPage("/secure", LoopbackPage::Html("secret page"));
  // A second authority whose certificate names one other address only.
  const loopback::LoopbackCertificate narrow({"127.0.0.250"});
  loopback::LoopbackSite misnamed("127.0.0.251", 0, narrow.ServerContext());
  misnamed.SetPage("/secure", LoopbackPage::Html("secret page"));
  struct Case {
    const char *name;
    loopback::LoopbackSite *site;
    bool verify;
    std::string caFile;
    bool served;
  };
  // Each case pairs a site, VerifyPeer and CaFile with whether the page must be served; an empty
  // CaFile means the system's store.
  const Case cases[] = {
      {"unverified: any certificate is taken", &site, false, "", true},
      {"self-signed against the system's store", &site, true, "", false},
      {"trusted authority given as CA file", &site, true, web.Certificate()->CertificatePath(), true},
      {"trusted authority, but another host name", &misnamed, true, narrow.CertificatePath(), false},
      {"authority of another server", &site, true, narrow.CertificatePath(), false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The counts are taken per case because both sites keep the requests of earlier cases.
    const std::size_t before = c.site->GetCount("/secure");
    THttpClientSettings settings = QuickSettings();
    settings.VerifyPeer = c.verify;
    settings.CaFile = c.caFile;
    THttpClient client(settings);
    if (c.served) {
      EXPECT_EQ(client.Get(c.site->Url("/secure")).Body, "secret page");
      EXPECT_EQ(c.site->GetCount("/secure"), before + 1);
      continue;
    }
    try {
      client.Get(c.site->Url("/secure"));
      ADD_FAILURE() << "no error";
    } catch (const EHttpError &e) {
      EXPECT_EQ(e.Kind(), THttpErrorKind::Other);
      EXPECT_EQ(e.Failure(), THttpFailure::CertificateRejected) << e.Detail();
      EXPECT_EQ(HttpFailureText(e), "The site's certificate could not be verified.");
    }
    // An unchanged count shows the handshake failed before any request went out.
    EXPECT_EQ(c.site->GetCount("/secure"), before) << "a request was sent";
  }
}

TEST_F(HttpClientTest, ProxyWithBasicAuthentication) {
  auto &site = web.AddSite();
  auto &secure = web.AddTlsSite();
  site.SetPage("/p", LoopbackPage::Html("through the proxy"));
  secure.SetPage("/p", LoopbackPage::Html("tunnelled"));
  // The proxy accepts only walker with s3cret; each case goes through it to a plain site, whose
  // request it forwards, and to a TLS site, reached through a tunnel.
  auto &proxy = web.AddProxy("walker", "s3cret");

  struct Case {
    const char *name;
    const char *user;
    const char *password;
    bool authenticate;
    bool accepted;
  } cases[] = {
      {"right credentials", "walker", "s3cret", true, true},
      {"wrong password", "walker", "nope", true, false},
      {"no authentication", "", "", false, false},
  };
  // Refused cases must end as a protocol error with status 407, for both targets.
  for (const Case &c : cases) {
    for (auto *target : {&site, &secure}) {
      THttpClientSettings settings = QuickSettings();
      settings.Proxy.Use = true;
      settings.Proxy.Server = proxy.Address();
      settings.Proxy.Port = proxy.Port();
      settings.Proxy.BasicAuthentication = c.authenticate;
      settings.Proxy.UserName = c.user;
      settings.Proxy.Password = c.password;
      THttpClient client(settings);
      const std::string url = target->Url("/p");
      if (c.accepted) {
        EXPECT_EQ(client.Get(url).Body, target->IsTls() ? "tunnelled" : "through the proxy") << c.name;
        continue;
      }
      auto error = CatchHttpError([&] { client.Get(url); });
      ASSERT_TRUE(error) << c.name << " " << url;
      EXPECT_EQ(error->kind, THttpErrorKind::Protocol) << c.name << " " << url << ": " << error->message;
      EXPECT_EQ(error->status, 407) << c.name;
    }
  }
  // Only the right credentials pass, once per target, while the two refused cases times two
  // targets give at least 4 refusals; the plain site sees exactly the one forwarded GET.
  EXPECT_GE(proxy.ForwardedCount(), 2u);
  EXPECT_GE(proxy.AuthRefusedCount(), 4u);
  EXPECT_EQ(site.GetCount("/p"), 1u);
}

TEST_F(HttpClientTest, AbortFromAnotherThreadEndsTheFetchAtOnce) {
  auto &site = web.AddSite();
  LoopbackPage stuck = LoopbackPage::Html("never in time");
  stuck.headerDelay = 60s;
  site.SetPage("/stuck", stuck);
  THttpClientSettings settings = QuickSettings();
  // The 60 s header delay and 120 s read time-out leave only Abort to end the fetch within the 5 s
  // wait below.
  settings.ReadTimeOutMs = 120000;
  THttpClient client(settings);

  std::promise<void> started;
  auto fetch = std::async(std::launch::async, [&] {
    started.set_value();
    try {
      client.Get(site.Url("/stuck"));
    } catch (const EHttpError &e) {
      return e.Kind();
    }
    // Reached only if Get returned normally; the returned Other then fails the Aborted check.
    return THttpErrorKind::Other;
  });
  started.get_future().wait();
  // Wait until the request reached the server, so that the abort hits a fetch in progress.
  for (int i = 0; i < 500 && site.RequestCount("/stuck") == 0; ++i) std::this_thread::sleep_for(10ms);
  // Polling up to 500 × 10 ms lets the request reach the server, so Abort hits a fetch in progress
  // and not one that never started.
  ASSERT_EQ(site.RequestCount("/stuck"), 1u);
  client.Abort();
  ASSERT_EQ(fetch.wait_for(5s), std::future_status::ready) << "the fetch did not end after Abort";
  EXPECT_EQ(fetch.get(), THttpErrorKind::Aborted);
  // The aborted state stays set after the fetch ended.
  EXPECT_TRUE(client.IsAborted());

  // Later requests of this client fail at once, without reaching the server.
  site.SetPage("/fine", LoopbackPage::Html("fine"));
  // The new page exists, yet the aborted client refuses the request and the server count stays 0.
  auto error = CatchHttpError([&] { client.Get(site.Url("/fine")); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind, THttpErrorKind::Aborted);
  EXPECT_EQ(site.RequestCount("/fine"), 0u);
}

TEST_F(HttpClientTest, LargeBodiesAndTheBodyLimit) {
  auto &site = web.AddSite();
  std::string body(6 * 1024 * 1024, '\0');
  // A multiplicative pattern fills 6 MiB with varied bytes, so a lost, doubled or misplaced piece
  // changes the body; EXPECT_TRUE on == avoids printing 6 MiB on failure.
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>((i * 2654435761u) >> 13);
  site.SetPage("/large", LoopbackPage::Typed("application/octet-stream", body));
  THttpClient client(QuickSettings());
  const THttpResponse r = client.Get(site.Url("/large"));
  EXPECT_EQ(r.Body.size(), body.size());
  EXPECT_TRUE(r.Body == body);

  THttpClientSettings settings = QuickSettings();
  // A 1 MiB limit against the 6 MiB body makes the fetch fail with the general kind.
  settings.MaxBodyBytes = 1024 * 1024;
  THttpClient limited(settings);
  auto error = CatchHttpError([&] { limited.Get(site.Url("/large")); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind, THttpErrorKind::Other);
}

// The header lines of an answer, as the client hands them up, against the
// plain reading of what was sent: in order, name and value with the blanks
// around them taken away, the first of a repeated name found by Header() in
// any case.
TEST_F(HttpClientTest, AnswerHeadersReadInOrder) {
  // Each sent pair is compared with what ForEachHeader hands up, after the sent values are trimmed
  // as below.
  auto &site = web.AddSite();
  LoopbackPage page = LoopbackPage::Html("h");
  const std::vector<std::pair<std::string, std::string>> sent = {
      {"X-Plain", "one"},          {"X-Colons", "a:b: c:"},   {"X-Blanks", " \t padded value \t"},
      {"X-Empty", ""},             {"x-repeat", "first"},     {"X-REPEAT", "second"},
      {"X-Long", std::string(300, 'v')}, {"X-Inner", "a \t b"},
  };
  for (const auto &header : sent) page.headers.push_back(header);
  site.SetPage("/h", page);
  THttpClient client(QuickSettings());
  for (const bool head : {true, false}) {
    const THttpResponse r = head ? client.Head(site.Url("/h")) : client.Get(site.Url("/h"));
    std::vector<std::pair<std::string, std::string>> got;
    r.ForEachHeader([&](std::string_view name, std::string_view value) {
      // Only X- headers are kept so that the ones the server adds itself do not count; both
      // spellings of the prefix are checked because of x-repeat.
      if (name.starts_with("X-") || name.starts_with("x-")) got.emplace_back(name, value);
    });
    std::vector<std::pair<std::string, std::string>> expected = sent;
    // Only leading and trailing blanks and tabs go: " \t padded value \t" becomes "padded value",
    // "a \t b" keeps its inner blanks, and an empty value stays "".
    for (auto &header : expected) {
      const auto first = header.second.find_first_not_of(" \t");
      const auto last = header.second.find_last_not_of(" \t");
      header.second = first == std::string::npos ? "" : header.second.substr(first, last - first + 1);
    }
    EXPECT_EQ(got, expected) << head;
    // Header ignores case and returns the first of x-repeat and X-REPEAT.
    EXPECT_EQ(r.Header("X-Repeat"), "first") << head;
    EXPECT_EQ(r.Header("x-blanks"), "padded value") << head;
    EXPECT_EQ(r.Header("X-Absent"), "") << head;
    EXPECT_EQ(r.Header("Content-Type"), r.ContentType) << head;
    // The length is 1, the size of the body "h".
    EXPECT_EQ(r.ContentLength, std::optional<std::int64_t>(1)) << head;
  }
}

// Header and source requests read into buffers of different sizes, both
// smaller than what this answer's header lines take: the header section
// arrives whole in several reads, request after request on one connection.
TEST_F(HttpClientTest, HeaderSectionsLongerThanOneRead) {
  // The body has letters sprinkled every 97 bytes, so a GET body that lost or repeated bytes
  // across reads no longer compares equal.
  auto &site = web.AddSite();
  std::string body(100 * 1024, 'b');
  for (std::size_t i = 0; i < body.size(); i += 97) body[i] = static_cast<char>('a' + i % 26);
  LoopbackPage page = LoopbackPage::Html(body);
  // 24 headers of 400 bytes each make the header section over 9600 bytes.
  for (int i = 0; i < 24; ++i)
    page.headers.emplace_back("X-Filler-" + std::to_string(i), std::string(400, static_cast<char>('a' + i)));
  site.SetPage("/long", page);
  THttpClient client(QuickSettings());
  auto expectFillers = [](const THttpResponse &r) {
    for (int i = 0; i < 24; ++i)
      EXPECT_EQ(r.Header("X-Filler-" + std::to_string(i)), std::string(400, static_cast<char>('a' + i))) << i;
  };
  // A second round repeats HEAD then GET on the same client, so the HEAD after a 100 KiB GET body
  // must still find its header section intact.
  for (int round = 0; round < 2; ++round) {
    const THttpResponse head = client.Head(site.Url("/long"));
    EXPECT_EQ(head.StatusCode, 200);
    expectFillers(head);
    const THttpResponse get = client.Get(site.Url("/long"));
    expectFillers(get);
    EXPECT_TRUE(get.Body == body);
  }
  EXPECT_EQ(site.HeadCount("/long"), 2u);
  EXPECT_EQ(site.GetCount("/long"), 2u);
}

TEST_F(HttpClientTest, OnlyHttpAndHttpsAreRequestedInAnyCase) {
  auto &site = web.AddSite();
  site.SetPage("/", LoopbackPage::Html("home"));
  THttpClient client(QuickSettings());
  // The URL without a scheme is refused with the same text as the foreign schemes.
  for (const std::string url : {"ftp://127.0.0.1/file", "file:///etc/passwd", "gopher://127.0.0.1/", "127.0.0.1/"}) {
    const auto error = CatchHttpError([&] { client.Get(url); });
    ASSERT_TRUE(error) << url;
    EXPECT_EQ(error->message, "Only http and https addresses are requested.") << url;
  }
  // The scheme is case-insensitive.
  const std::string url = site.Url("/");
  EXPECT_EQ(client.Get("HTTP" + url.substr(4)).Body, "home");
}

TEST_F(HttpClientTest, UrlBytesEncodedBeforeSending) {
  auto &site = web.AddSite();
  site.SetFallback(LoopbackPage::Html("any"));
  THttpClient client(QuickSettings());
  // The space becomes %20 and | %7C; the lone byte \xE9 and the pair \xC3\xA9 are escaped byte by
  // byte, while ? and = stay as they are.
  client.Get(site.Url("/a b/\xE9t\xC3\xA9?q=x y|z"));
  const auto requests = site.Requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back().target, "/a%20b/%E9t%C3%A9?q=x%20y%7Cz");

  // Every byte a path may hold (the ones with a meaning of their own in a URL
  // aside), checked against the plain rule: controls, blanks, bytes above 0x7E
  // and " < > \ ^ ` { | } become "%XX", the rest goes as it is.
  std::string path = "/all";
  // The path gets the bytes 1 to 255 in order, minus the skipped ones, and expected gets each byte
  // either as it is or in its escaped form.
  std::string expected = path;
  for (int c = 1; c < 256; ++c) {
    // Byte 0 is never added because the loop starts at 1.
    if (c == '#' || c == '%' || c == '?' || c == '/' || c == '.') continue;
    const char ch = static_cast<char>(c);
    path += ch;
    // Escapes use two upper-case hex digits: 0x20 becomes "%20", '"' becomes "%22", 0xE9 becomes
    // "%E9", while 'A' stays 'A'.
    if (c <= 0x20 || c >= 0x7F || std::string_view("\"<>\\^`{|}").find(ch) != std::string_view::npos) {
      char escape[4];
      std::snprintf(escape, sizeof escape, "%%%02X", c);
      expected += escape;
    } else {
      expected += ch;
    }
  }
  client.Get(site.Url(path));
  EXPECT_EQ(site.Requests().back().target, expected);
}

}  // namespace
}  // namespace skimbolt
