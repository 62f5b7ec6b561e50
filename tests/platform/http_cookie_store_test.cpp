/*
 * Checks THttpCookieStore through its public calls only: Store parses one Set-Cookie text received
 * from a URL at a given time and returns the stored cookie or nothing, HeaderFor builds the Cookie
 * header for a URL at a given time, and Size, Refused, Clear and the static TotalCookies report
 * and reset counts. Every test passes the fixed kNow, so expiry checks never depend on the wall
 * clock. The limit test relies on a process-wide total that each store adds to and gives back on
 * Clear and when it is destroyed.
 */
#include "platform/HttpCookieStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace skimbolt {
namespace {

using Clock = std::chrono::system_clock;

// 2024-03-01 12:00:00 UTC.
const Clock::time_point kNow = Clock::from_time_t(1709294400);

// One Set-Cookie case: the header text, the URL it came from, whether it must be kept, and the
// domain, path and host-only flag expected when it is.
struct StoreCase {
  const char *name;
  const char *setCookie;
  const char *from;
  bool stored;
  const char *domain;  // expected when stored
  const char *path;
  bool hostOnly;
};

TEST(HttpCookieStore, AcceptsOrRefusesAsTheWebRulesSay) {
  const StoreCase cases[] = {
      {"plain", "a=1", "http://www.site.test/dir/page", true, "www.site.test", "/dir", true},
      {"default path of a root page", "a=1", "http://www.site.test/page", true, "www.site.test", "/", true},
      {"default path without path", "a=1", "http://www.site.test", true, "www.site.test", "/", true},
      {"explicit path", "a=1; Path=/x/y", "http://www.site.test/", true, "www.site.test", "/x/y", true},
      {"path not absolute: default", "a=1; Path=x", "http://www.site.test/d/p", true, "www.site.test", "/d", true},
      {"parent domain", "a=1; Domain=.site.test", "http://www.site.test/", true, "site.test", "/", false},
      {"own host as domain", "a=1; Domain=WWW.Site.Test", "http://www.site.test/", true, "www.site.test", "/", false},
      {"foreign domain", "a=1; Domain=other.test", "http://www.site.test/", false, "", "", false},
      {"sub-domain of the host", "a=1; Domain=deep.www.site.test", "http://www.site.test/", false, "", "", false},
      {"suffix that is no label", "a=1; Domain=te.test", "http://www.site.test/", false, "", "", false},
      {"top-level name", "a=1; Domain=test", "http://www.site.test/", false, "", "", false},
      {"IP host, own address", "a=1; Domain=127.0.0.2", "http://127.0.0.2:8080/", true, "127.0.0.2", "/", false},
      {"IP host, parent-looking domain", "a=1; Domain=0.0.2", "http://127.0.0.2/", false, "", "", false},
      {"no name", "=1", "http://www.site.test/", false, "", "", false},
      {"no equal sign", "garbage", "http://www.site.test/", false, "", "", false},
      {"not a web URL", "a=1", "ftp://www.site.test/", false, "", "", false},
      {"already expired", "a=1; Expires=Wed, 01 Jan 2020 00:00:00 GMT", "http://www.site.test/", false, "", "", false},
      {"max-age 0", "a=1; Max-Age=0", "http://www.site.test/", false, "", "", false},
      {"max-age wins over expires", "a=1; Max-Age=60; Expires=Wed, 01 Jan 2020 00:00:00 GMT",
       "http://www.site.test/", true, "www.site.test", "/", true},
  };
  for (const StoreCase &c : cases) {
    THttpCookieStore store;
    const auto cookie = store.Store(c.setCookie, c.from, kNow);
    EXPECT_EQ(cookie.has_value(), c.stored) << c.name;
    EXPECT_EQ(store.Size(), c.stored ? 1u : 0u) << c.name;
    // Each case uses a fresh store, so Size is 1 exactly when a cookie was stored; when none was,
    // there are no fields to compare.
    if (!cookie) continue;
    EXPECT_EQ(cookie->Name, "a") << c.name;
    EXPECT_EQ(cookie->Value, "1") << c.name;
    EXPECT_EQ(cookie->Domain, c.domain) << c.name;
    EXPECT_EQ(cookie->Path, c.path) << c.name;
    EXPECT_EQ(cookie->HostOnly, c.hostOnly) << c.name;
  }
}

// The constructor takes the store limit, then the process total. The total is set relative to what
// the process already holds, so the test works whatever ran before it.
TEST(HttpCookieStore, NewCookiesStopAtTheStoreLimitAndAtTheProcessTotal) {
  const std::size_t before = THttpCookieStore::TotalCookies();
  {
    THttpCookieStore store(3, before + 4);
    for (int i = 0; i < 5; ++i) store.Store("c" + std::to_string(i) + "=1", "http://h.test/", kNow);
    EXPECT_EQ(store.Size(), 3u);
    EXPECT_EQ(store.Refused(), 2u);
    // A twin is replaced whatever the limit.
    const auto twin = store.Store("c0=2", "http://h.test/", kNow);
    ASSERT_TRUE(twin);
    EXPECT_EQ(store.Size(), 3u);
    // The process total holds for every store together.
    THttpCookieStore other(10, before + 4);
    // store already holds three, so other takes the fourth and last slot of before + 4, and its
    // second cookie is refused.
    EXPECT_TRUE(other.Store("d=1", "http://h.test/", kNow));
    EXPECT_FALSE(other.Store("e=1", "http://h.test/", kNow));
    EXPECT_EQ(THttpCookieStore::TotalCookies(), before + 4);
    // Clear returns the store's three cookies to the process total, which makes room in other
    // again.
    store.Clear();
    EXPECT_TRUE(other.Store("e=1", "http://h.test/", kNow));
  }
  // Leaving the scope destroys both stores, and their cookies stop counting.
  EXPECT_EQ(THttpCookieStore::TotalCookies(), before);
}

// ExpiresText keeps the attribute text or a text made from Max-Age, while Expires is set only when
// a time can be read.
TEST(HttpCookieStore, ExpiryTexts) {
  THttpCookieStore store;
  const auto session = store.Store("s=1", "http://h.test/", kNow);
  ASSERT_TRUE(session);
  EXPECT_FALSE(session->Expires.has_value());
  EXPECT_TRUE(session->ExpiresText.empty());

  const auto dated = store.Store("d=1; expires=Sun, 06 Nov 2044 08:49:37 GMT", "http://h.test/", kNow);
  ASSERT_TRUE(dated);
  EXPECT_EQ(dated->ExpiresText, "Sun, 06 Nov 2044 08:49:37 GMT");
  ASSERT_TRUE(dated->Expires.has_value());
  EXPECT_EQ(Clock::to_time_t(*dated->Expires), 2362034977);  // 2044-11-06T08:49:37Z

  // Old form with a full day name and a two-digit year; "44" has to be read as 2044 for both times
  // to match.
  const auto oldStyle = store.Store("o=1; expires=Sunday, 06-Nov-44 08:49:37 GMT", "http://h.test/", kNow);
  ASSERT_TRUE(oldStyle);
  ASSERT_TRUE(oldStyle->Expires.has_value());
  EXPECT_EQ(*oldStyle->Expires, *dated->Expires);

  // 90 seconds after 12:00:00 on the fixed day gives 12:01:30, written in the same GMT form as an
  // Expires attribute.
  const auto aged = store.Store("m=1; Max-Age=90", "http://h.test/", kNow);
  ASSERT_TRUE(aged);
  ASSERT_TRUE(aged->Expires.has_value());
  EXPECT_EQ(*aged->Expires, kNow + std::chrono::seconds(90));
  EXPECT_EQ(aged->ExpiresText, "Fri, 01 Mar 2024 12:01:30 GMT");

  // An unreadable date keeps its text but yields a session cookie, which is still stored.
  const auto unreadable = store.Store("u=1; expires=someday", "http://h.test/", kNow);
  ASSERT_TRUE(unreadable);
  EXPECT_FALSE(unreadable->Expires.has_value());
  EXPECT_EQ(unreadable->ExpiresText, "someday");
}

TEST(HttpCookieStore, HeaderForRequests) {
  THttpCookieStore store;
  const char *from = "https://www.site.test/shop/cart";
  ASSERT_TRUE(store.Store("root=r; Path=/", from, kNow));
  ASSERT_TRUE(store.Store("shop=s; Path=/shop", from, kNow));
  ASSERT_TRUE(store.Store("wide=w; Domain=site.test; Path=/", from, kNow));
  ASSERT_TRUE(store.Store("secure=x; Secure; Path=/", from, kNow));
  ASSERT_TRUE(store.Store("short=t; Max-Age=10; Path=/", from, kNow));

  struct Case {
    const char *url;
    Clock::time_point when;
    const char *expected;
  } cases[] = {
      {"https://www.site.test/shop/cart", kNow, "shop=s; root=r; wide=w; secure=x; short=t"},
      {"http://www.site.test/shop", kNow, "shop=s; root=r; wide=w; short=t"},
      {"http://www.site.test/shop/", kNow, "shop=s; root=r; wide=w; short=t"},
      {"http://www.site.test/shopping", kNow, "root=r; wide=w; short=t"},
      {"http://www.site.test/", kNow + std::chrono::seconds(11), "root=r; wide=w"},
      {"http://img.site.test/shop/x", kNow, "wide=w"},
      {"http://site.test/", kNow, "wide=w"},
      {"http://othersite.test/", kNow, ""},
      {"http://WWW.SITE.TEST:8080/?q", kNow, "root=r; wide=w; short=t"},
      {"not a url", kNow, ""},
  };
  // A text that is not a URL yields an empty header, not an error.
  for (const Case &c : cases) EXPECT_EQ(store.HeaderFor(c.url, c.when), c.expected) << c.url;
}

// Twins are cookies with the same name, domain and path.
TEST(HttpCookieStore, ReplacesAndRemovesTwins) {
  THttpCookieStore store;
  const char *from = "http://h.test/a/b";
  ASSERT_TRUE(store.Store("k=1; Path=/", from, kNow));
  ASSERT_TRUE(store.Store("k=2; Path=/a", from, kNow));  // another path: another cookie
  ASSERT_TRUE(store.Store("k=3; Path=/", from, kNow));   // same name, domain, path: replaced
  EXPECT_EQ(store.Size(), 2u);
  // Both paths match "/a/x", and "/a" is longer, so k=2 comes first though k=3 was stored later.
  EXPECT_EQ(store.HeaderFor("http://h.test/a/x", kNow), "k=2; k=3");
  // A negative Max-Age is already expired, so Store returns nothing, yet the twin at "/" is
  // removed.
  EXPECT_FALSE(store.Store("k=gone; Path=/; Max-Age=-1", from, kNow));
  EXPECT_EQ(store.Size(), 1u);
  EXPECT_EQ(store.HeaderFor("http://h.test/a/x", kNow), "k=2");
  store.Clear();
  EXPECT_EQ(store.HeaderFor("http://h.test/a/x", kNow), "");
}

}  // namespace
}  // namespace skimbolt
