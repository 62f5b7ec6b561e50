// Checks the in-process test web from the client side with libcurl.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackWeb.h"
#include "curl_fetch.h"

namespace skimbolt::loopback {
namespace {

using namespace std::chrono_literals;

// Produces deterministic letters: a 26-letter cycle stepping by 7 (byte 0 is 'a', byte 1 is 'h'),
// whose phase moves by one every 251 bytes. The text therefore compresses well but has no short
// exact period.
std::string Pattern(std::size_t size) {
  std::string text(size, '\0');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return text;
}

// Sends raw bytes to a loopback server and returns all it answers until it closes.
std::string RawExchange(const std::string& address, std::uint16_t port, const std::string& bytes) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // A 5-second receive timeout keeps the read loop from hanging if the server never closes.
  timeval wait{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_port = htons(port);
  ::inet_pton(AF_INET, address.c_str(), &target.sin_addr);
  std::string answer;
  // MSG_NOSIGNAL keeps a server that closed early from ending the test process with SIGPIPE. If
  // connecting or sending fails, the answer stays empty.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target) == 0 &&
      ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size())) {
    // Reading ends when recv returns 0 on close, or -1 on timeout or error.
    char buffer[4096];
    ssize_t n;
    while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) answer.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return answer;
}

// One web and one automatically addressed site, made fresh for each test.
class LoopbackWebTest : public ::testing::Test {
 protected:
  LoopbackWeb web;
  LoopbackSite& site = web.AddSite();
};

struct PageCase {
  const char* name;
  int status;
  const char* mediaType;
  const char* body;
};

TEST_F(LoopbackWebTest, AnswersEachRegisteredPageWithItsStatusTypeAndBody) {
  const std::vector<PageCase> cases = {
      {"/", 200, "text/html", "<html>home</html>"},
      {"/missing.html", 404, "text/html", "gone"},
      {"/secret/", 403, "text/html; charset=utf-8", "forbidden"},
      {"/broken.php", 500, "text/plain", "boom"},
      {"/photo.html", 200, "image/png", "<html>not really an image</html>"},
      {"/feed?format=rss", 200, "application/rss+xml", "<rss/>"},
  };
  for (const auto& c : cases) {
    // The case name doubles as the target path, including one with a query. status is set after
    // Typed, and the media type need not match the body.
    LoopbackPage page = LoopbackPage::Typed(c.mediaType, c.body);
    page.status = c.status;
    site.SetPage(c.name, page);
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FetchResult result = Fetch(site.Url(c.name));
    ASSERT_EQ(result.code, CURLE_OK) << curl_easy_strerror(result.code);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.Header("Content-Type"), c.mediaType);
    EXPECT_EQ(result.body, c.body);
    EXPECT_EQ(site.GetCount(c.name), 1u);
  }
}

TEST_F(LoopbackWebTest, UnknownPathsGetTheFallback) {
  site.SetPage("/known", LoopbackPage::Html("here"));
  FetchResult result = Fetch(site.Url("/unknown"));
  // Unknown paths answer 404 until a fallback is set.
  EXPECT_EQ(result.status, 404);
  site.SetFallback(LoopbackPage::Status(410));
  EXPECT_EQ(Fetch(site.Url("/unknown")).status, 410);
  EXPECT_EQ(Fetch(site.Url("/known?x=1")).body, "here");  // query-less path matches too
}

TEST_F(LoopbackWebTest, HeadAnswersLikeGetWithoutBodyAndIsCountedApart) {
  site.SetPage("/page.html", LoopbackPage::Html("0123456789"));
  FetchOptions head;
  head.head = true;
  FetchResult headResult = Fetch(site.Url("/page.html"), head);
  ASSERT_EQ(headResult.code, CURLE_OK);
  EXPECT_EQ(headResult.status, 200);
  // HEAD announces the length of the ten-byte body without sending it.
  EXPECT_EQ(headResult.Header("Content-Length"), "10");
  EXPECT_EQ(headResult.Header("Content-Type"), "text/html");
  EXPECT_TRUE(headResult.body.empty());
  EXPECT_EQ(site.HeadCount("/page.html"), 1u);
  EXPECT_EQ(site.GetCount("/page.html"), 0u);

  EXPECT_EQ(Fetch(site.Url("/page.html")).body, "0123456789");
  Fetch(site.Url("/page.html"));
  EXPECT_EQ(site.HeadCount("/page.html"), 1u);
  EXPECT_EQ(site.GetCount("/page.html"), 2u);
  // RequestCount sums the one HEAD and the two GETs.
  EXPECT_EQ(site.RequestCount("/page.html"), 3u);
  EXPECT_EQ(site.TotalRequests(), 3u);
}

TEST_F(LoopbackWebTest, AnnouncedLengthIsSentInsteadOfTheRealOne) {
  LoopbackPage page = LoopbackPage::Html("small");
  page.announcedLength = 50u * 1024 * 1024;
  site.SetPage("/huge", page);
  FetchOptions head;
  head.head = true;
  // HEAD is used so curl does not wait for 50 MiB that never arrive. The header carries 52428800
  // while the body is five bytes.
  FetchResult result = Fetch(site.Url("/huge"), head);
  ASSERT_EQ(result.code, CURLE_OK);
  EXPECT_EQ(result.Header("Content-Length"), std::to_string(50u * 1024 * 1024));
}

TEST_F(LoopbackWebTest, RecordsTheRequestHeadersTheClientSent) {
  site.SetPage("/", LoopbackPage::Html("x"));
  FetchOptions options;
  options.userAgent = "VelquinWalker/3.21 (test)";
  options.referer = "http://127.0.0.9/from";
  options.cookie = "a=1; b=2";
  // With decode off, curl sends no Accept-Encoding of its own, so this header is the only one.
  options.acceptEncoding = "*";
  ASSERT_EQ(Fetch(site.Url("/"), options).code, CURLE_OK);
  auto request = site.LastRequest("/");
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->method, "GET");
  // Request header lookup ignores case.
  EXPECT_EQ(request->Header("user-agent"), options.userAgent);
  EXPECT_EQ(request->Header("Referer"), options.referer);
  EXPECT_EQ(request->Header("Cookie"), options.cookie);
  EXPECT_EQ(request->Header("Accept-Encoding"), "*");
  EXPECT_EQ(request->Header("Host"), site.Authority());
  EXPECT_FALSE(request->HasHeader("Proxy-Authorization"));
}

struct CodingCase {
  ContentCoding coding;
  const char* headerValue;
};

TEST_F(LoopbackWebTest, CompressedBodiesCarryTheirCodingAndDecodeToThePage) {
  const std::string text = "<html><body>" + Pattern(20000) + "</body></html>";
  const std::vector<CodingCase> cases = {
      {ContentCoding::Gzip, "gzip"}, {ContentCoding::Deflate, "deflate"}, {ContentCoding::RawDeflate, "deflate"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.headerValue);
    LoopbackPage page = LoopbackPage::Html(text);
    page.coding = c.coding;
    site.SetPage("/z", page);

    FetchResult raw = Fetch(site.Url("/z"));
    ASSERT_EQ(raw.code, CURLE_OK);
    EXPECT_EQ(raw.Header("Content-Encoding"), c.headerValue);
    // The announced length is that of the compressed bytes actually sent.
    EXPECT_EQ(raw.Header("Content-Length"), std::to_string(raw.body.size()));
    // The body must come out smaller than the text, showing that it was really compressed.
    EXPECT_LT(raw.body.size(), text.size());
    EXPECT_EQ(DecodeContent(raw.body, c.coding), text);

    FetchOptions decode;
    decode.decode = true;
    FetchResult decoded = Fetch(site.Url("/z"), decode);
    ASSERT_EQ(decoded.code, CURLE_OK) << curl_easy_strerror(decoded.code);
    EXPECT_EQ(decoded.body, text);
  }
}

TEST_F(LoopbackWebTest, CookiesSetByAPageComeBackOnTheNextRequest) {
  LoopbackPage login = LoopbackPage::Html("welcome");
  login.cookies = {"sid=abc123; Path=/", "lang=fr; Path=/"};
  site.SetPage("/login", login);
  site.SetPage("/next", LoopbackPage::Html("next"));

  // Turns on curl's cookie engine, so cookies from /login are sent to /next over the same handle.
  CurlSession session(/*cookies=*/true);
  ASSERT_EQ(session.Fetch(site.Url("/login")).code, CURLE_OK);
  ASSERT_EQ(session.Fetch(site.Url("/next")).code, CURLE_OK);
  // The first request carries no cookie, so the cookies seen on /next must come from the page's
  // Set-Cookie headers.
  EXPECT_FALSE(site.LastRequest("/login")->HasHeader("Cookie"));
  std::string cookie = site.LastRequest("/next")->Header("Cookie");
  EXPECT_NE(cookie.find("sid=abc123"), std::string::npos) << cookie;
  EXPECT_NE(cookie.find("lang=fr"), std::string::npos) << cookie;
}

TEST_F(LoopbackWebTest, RedirectionsLeadInsideTheSiteOrToAnotherHost) {
  LoopbackSite& other = web.AddSite();
  other.SetPage("/landing", LoopbackPage::Html("other host"));
  site.SetPage("/dir/target.html", LoopbackPage::Html("target"));

  struct RedirectCase {
    const char* from;
    int status;
    std::string location;
    std::string finalUrl;
    std::string body;
  };
  // Relative locations resolve against the redirecting path: "dir/target.html" from "/relative"
  // and "../target.html" from "/dir/up/parent" both reach "/dir/target.html".
  const std::vector<RedirectCase> cases = {
      {"/relative", 302, "dir/target.html", site.Url("/dir/target.html"), "target"},
      {"/dir/sibling", 301, "target.html", site.Url("/dir/target.html"), "target"},
      {"/dir/up/parent", 307, "../target.html", site.Url("/dir/target.html"), "target"},
      {"/absolute", 301, site.Url("/dir/target.html"), site.Url("/dir/target.html"), "target"},
      {"/away", 302, other.Url("/landing"), other.Url("/landing"), "other host"},
  };
  for (const auto& c : cases) site.SetPage(c.from, LoopbackPage::Redirect(c.status, c.location));

  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    FetchResult plain = Fetch(site.Url(c.from));
    EXPECT_EQ(plain.status, c.status);
    EXPECT_EQ(plain.Header("Location"), c.location);

    FetchOptions follow;
    follow.follow = true;
    FetchResult followed = Fetch(site.Url(c.from), follow);
    ASSERT_EQ(followed.code, CURLE_OK);
    EXPECT_EQ(followed.status, 200);
    EXPECT_EQ(followed.effectiveUrl, c.finalUrl);
    EXPECT_EQ(followed.body, c.body);
  }
  // Only followed fetches reach the target. Four cases end there, while the plain fetches stop at
  // the redirect.
  EXPECT_EQ(site.GetCount("/dir/target.html"), 4u);
  EXPECT_EQ(other.GetCount("/landing"), 1u);
}

TEST_F(LoopbackWebTest, HeaderDelayHoldsTheAnswerBack) {
  LoopbackPage page = LoopbackPage::Html("late");
  page.headerDelay = 1500ms;
  site.SetPage("/slow", page);

  FetchOptions impatient;
  impatient.timeoutMs = 300;
  // With headers held back 1500 ms, a 300 ms limit expires before any answer arrives. The default
  // 10000 ms limit below waits it out.
  EXPECT_EQ(Fetch(site.Url("/slow"), impatient).code, CURLE_OPERATION_TIMEDOUT);

  FetchResult patient = Fetch(site.Url("/slow"));
  ASSERT_EQ(patient.code, CURLE_OK);
  EXPECT_EQ(patient.body, "late");
}

TEST_F(LoopbackWebTest, TrickledBodyArrivesWholeOrTimesOutPartway) {
  LoopbackPage page = LoopbackPage::Html("abcdefghijklmnopqrst");
  page.trickleChunk = 4;
  page.trickleDelay = 300ms;
  site.SetPage("/drip", page);

  FetchResult whole = Fetch(site.Url("/drip"));
  ASSERT_EQ(whole.code, CURLE_OK);
  EXPECT_EQ(whole.body, "abcdefghijklmnopqrst");

  // Headers come at once; five pieces at 300 ms cannot finish within 800 ms.
  FetchOptions impatient;
  impatient.timeoutMs = 800;
  FetchResult cut = Fetch(site.Url("/drip"), impatient);
  EXPECT_EQ(cut.code, CURLE_OPERATION_TIMEDOUT);
  // The status is known because the headers came before the slow body.
  EXPECT_EQ(cut.status, 200);
  EXPECT_LT(cut.body.size(), 20u);
  // Whatever arrived is an in-order prefix of the body.
  EXPECT_EQ(cut.body, std::string("abcdefghijklmnopqrst").substr(0, cut.body.size()));
}

TEST_F(LoopbackWebTest, LargeBodiesArriveIntact) {
  // Six MiB plus 17 bytes, so the length is not a round binary size.
  const std::string big = Pattern(6 * 1024 * 1024 + 17);
  site.SetPage("/big.bin", LoopbackPage::Typed("application/octet-stream", big));
  LoopbackPage zipped = LoopbackPage::Html(big);
  zipped.coding = ContentCoding::Gzip;
  site.SetPage("/big.html", zipped);

  FetchResult plain = Fetch(site.Url("/big.bin"));
  ASSERT_EQ(plain.code, CURLE_OK);
  EXPECT_EQ(plain.body.size(), big.size());
  // EXPECT_TRUE on == keeps gtest from printing megabytes of text when the bodies differ.
  EXPECT_TRUE(plain.body == big);

  FetchOptions decode;
  decode.decode = true;
  FetchResult unzipped = Fetch(site.Url("/big.html"), decode);
  ASSERT_EQ(unzipped.code, CURLE_OK);
  EXPECT_TRUE(unzipped.body == big);
}

TEST_F(LoopbackWebTest, BodyWithoutLengthEndsAtConnectionClose) {
  LoopbackPage page = LoopbackPage::Html("until close");
  page.sendContentLength = false;
  site.SetPage("/stream", page);
  FetchResult result = Fetch(site.Url("/stream"));
  ASSERT_EQ(result.code, CURLE_OK);
  EXPECT_EQ(result.Header("Content-Length"), "");
  // Without a length, the server marks the connection to close, and the body ends there.
  EXPECT_EQ(result.Header("Connection"), "close");
  EXPECT_EQ(result.body, "until close");
}

TEST_F(LoopbackWebTest, ConnectionClosedWithoutAnswer) {
  LoopbackPage page;
  page.closeWithoutAnswer = true;
  site.SetPage("/hangup", page);
  FetchResult result = Fetch(site.Url("/hangup"));
  // The request is read and counted before the server hangs up, so curl gets no bytes at all and
  // sees no status.
  EXPECT_EQ(result.code, CURLE_GOT_NOTHING);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(site.GetCount("/hangup"), 1u);
}

TEST_F(LoopbackWebTest, KeepAliveConnectionsServeSeveralRequests) {
  site.SetPage("/a", LoopbackPage::Html("A"));
  site.SetPage("/b", LoopbackPage::Html("B"));
  CurlSession session;
  FetchResult first = session.Fetch(site.Url("/a"));
  FetchResult second = session.Fetch(site.Url("/b"));
  EXPECT_EQ(first.body, "A");
  EXPECT_EQ(second.body, "B");
  EXPECT_EQ(first.newConnections, 1);
  // CURLINFO_NUM_CONNECTS counts the connections each transfer opened: one for the first, and none
  // when the second reuses it.
  EXPECT_EQ(second.newConnections, 0);  // reused
}

TEST_F(LoopbackWebTest, HandlersAnswerFromTheRequest) {
  site.SetHandler("/echo", [](const LoopbackRequest& request) {
    return LoopbackPage::Typed("text/plain", request.method + " " + request.target + " " + request.Header("X-Probe"));
  });
  FetchResult result = Fetch(site.Url("/echo?q=1"));
  // No X-Probe header is sent, so Header returns empty and the body ends with the space.
  EXPECT_EQ(result.body, "GET /echo?q=1 ");
  EXPECT_EQ(site.GetCount("/echo?q=1"), 1u);
  EXPECT_EQ(site.GetCount("/echo"), 0u);  // counted by the target as sent
}

TEST(LoopbackWeb, SitesLiveOnSeparateLoopbackAddressesAndPorts) {
  LoopbackWeb web;
  LoopbackSite& first = web.AddSite();
  LoopbackSite& second = web.AddSite();
  LoopbackSite& local = web.AddSite("127.0.0.1");
  LoopbackSite& otherPort = web.AddSite("127.0.0.1");
  std::vector<LoopbackSite*> sites = {&first, &second, &local, &otherPort};
  EXPECT_EQ(first.Address(), "127.0.0.2");
  EXPECT_EQ(second.Address(), "127.0.0.3");
  EXPECT_NE(local.Port(), otherPort.Port());
  for (std::size_t i = 0; i < sites.size(); ++i) {
    EXPECT_NE(sites[i]->Port(), 0);
    sites[i]->SetPage("/", LoopbackPage::Html("site " + std::to_string(i)));
  }
  for (std::size_t i = 0; i < sites.size(); ++i) {
    EXPECT_EQ(Fetch(sites[i]->Url("/")).body, "site " + std::to_string(i));
    EXPECT_EQ(sites[i]->TotalRequests(), 1u);
  }
  EXPECT_EQ(web.SiteCount(), 4u);
  // A non-loopback address and a port already taken both throw.
  EXPECT_THROW(web.AddSite("192.0.2.1"), std::runtime_error);
  EXPECT_THROW(web.AddSite("127.0.0.1", local.Port()), std::runtime_error);  // port in use
}

TEST(LoopbackWeb, StoppingDoesNotWaitForDelayedAnswers) {
  auto web = std::make_unique<LoopbackWeb>();
  LoopbackSite& site = web->AddSite();
  LoopbackPage page = LoopbackPage::Html("never");
  page.headerDelay = 120s;
  site.SetPage("/stuck", page);
  const std::string url = site.Url("/stuck");
  // The fetch runs on another thread with a timeout well past the page's 120 s delay, so only
  // stopping the web can end it early.
  auto pending = std::async(std::launch::async, [url] {
    FetchOptions options;
    options.timeoutMs = 180000;
    return Fetch(url, options);
  });
  // Polls up to 500 times at 10 ms (5 s in all) until the site has the request.
  for (int i = 0; i < 500 && site.TotalRequests() == 0; ++i) std::this_thread::sleep_for(10ms);
  ASSERT_EQ(site.TotalRequests(), 1u);

  const auto start = std::chrono::steady_clock::now();
  // Destroying the web stops every server while the answer is still being held back.
  web.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);  // far below the page's delay
  ASSERT_EQ(pending.wait_for(30s), std::future_status::ready);
  // The client sees its connection end without a complete answer.
  EXPECT_NE(pending.get().code, CURLE_OK);
}

TEST(LoopbackWeb, MalformedRequestsGetBadRequest) {
  LoopbackWeb web;
  LoopbackSite& site = web.AddSite();
  // Four faults: no version, a header line without a colon, a non-HTTP protocol, and a non-numeric
  // Content-Length.
  const std::vector<std::string> requests = {
      "NONSENSE\r\n\r\n",
      "GET / HTTP/1.1\r\nno colon here\r\n\r\n",
      "GET / FTP/1.0\r\n\r\n",
      "GET / HTTP/1.1\r\nContent-Length: 12x\r\n\r\n",
  };
  for (const auto& request : requests) {
    SCOPED_TRACE(request);
    std::string answer = RawExchange(site.Address(), site.Port(), request);
    // rfind with position 0 tests only for the prefix, that is, the answer starts with a 400
    // status line.
    EXPECT_EQ(answer.rfind("HTTP/1.1 400 ", 0), 0u) << answer;
  }
  // Malformed requests are not counted.
  EXPECT_EQ(site.TotalRequests(), 0u);
}

struct TlsCase {
  const char* name;
  bool verify;
  bool withCa;
  CURLcode expected;
};

TEST(LoopbackWebTls, ServesHttpsWithARunTimeSelfSignedCertificate) {
  LoopbackWeb web;
  LoopbackSite& site = web.AddTlsSite();
  ASSERT_TRUE(site.IsTls());
  ASSERT_NE(web.Certificate(), nullptr);
  site.SetPage("/", LoopbackPage::Html("secure"));
  EXPECT_EQ(site.Url("/").rfind("https://", 0), 0u);

  // The system store does not know a certificate made at run time. With the generated file as CA,
  // the host check passes because the certificate lists the site's loopback address.
  const std::vector<TlsCase> cases = {
      {"verification off", false, false, CURLE_OK},
      {"verified against the generated certificate", true, true, CURLE_OK},
      {"verified against the system store", true, false, CURLE_PEER_FAILED_VERIFICATION},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FetchOptions options;
    options.verifyPeer = c.verify;
    if (c.withCa) options.caFile = web.Certificate()->CertificatePath();
    FetchResult result = Fetch(site.Url("/"), options);
    EXPECT_EQ(result.code, c.expected) << curl_easy_strerror(result.code);
    if (c.expected == CURLE_OK) {
      EXPECT_EQ(result.body, "secure");
    }
  }
  // Two cases succeeded; the failed verification ended before any request reached the site.
  EXPECT_EQ(site.GetCount("/"), 2u);

  // Plain HTTP spoken to the TLS port gets no page.
  FetchResult plain = Fetch("http://" + site.Authority() + "/");
  EXPECT_NE(plain.code, CURLE_OK);
  // The count is unchanged, since those bytes never became a request the site counted.
  EXPECT_EQ(site.GetCount("/"), 2u);
}

TEST(LoopbackWebTls, CertificateFilesAreRemovedWithTheWeb) {
  std::string folder;
  {
    LoopbackWeb web;
    web.AddTlsSite();
    // The folder name is kept so it can be checked after the web is gone.
    folder = web.Certificate()->Folder();
    EXPECT_TRUE(std::filesystem::exists(web.Certificate()->CertificatePath()));
    EXPECT_TRUE(std::filesystem::exists(web.Certificate()->KeyPath()));
  }
  // The certificate's destructor removed the folder together with the PEM files.
  EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(LoopbackHost, AcceptsOnlyLoopbackAddresses) {
  // Covers the edges of 127/8, the name localhost in any letter case, the neighbours 126.x and
  // 128.x, a three-part address, a name under another domain, empty text, IPv6 ::1 and a hex form.
  // Only the 127 addresses and localhost are accepted.
  const std::vector<std::pair<const char*, bool>> cases = {
      {"127.0.0.1", true},     {"127.0.0.2", true},      {"127.255.255.254", true},
      {"localhost", true},     {"LocalHost", true},      {"128.0.0.1", false},
      {"126.255.255.255", false}, {"10.0.0.1", false},   {"192.168.1.1", false},
      {"127.0.0", false},      {"127.0.0.1.nip.io", false}, {"example.org", false},
      {"", false},             {"::1", false},           {"0x7f000001", false},
  };
  for (const auto& [host, expected] : cases) EXPECT_EQ(IsLoopbackHost(host), expected) << host;
}

}  // namespace
}  // namespace skimbolt::loopback
