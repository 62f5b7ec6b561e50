/*
 * Checks the crawler's URL model. PathDepthOf and ParentPathOf work on directory strings. A TURI
 * built from text splits into Protocol, Host, Port, Path, Document and Params and rebuilds its
 * prefix, site, page and full forms. CreateResolved joins a link to a base TURI and sets SameSite
 * and PathDepth; when its flag is on and the link has a query, it runs index-paired finder and
 * cleaner regex lists to replace the link with the address it carries and sets Redirected.
 * Parameterised suites hold tables of expected fields, and single tests cover user info, case
 * rules, rule order, threads, pattern errors and hostile input.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "crawl/TURI.h"
#include "crawl/UriPath.h"
#include "platform/RegExpr.h"

namespace skimbolt {
namespace {

// The program's built-in scripted-links finder and cleaner pair, and the pair
// added by the rule update.
const std::string kGenericFinder = R"((?ig)((url|link|lnk|uri)=(http://|https://|[a-zA-Z\d])[\w\-\./]+))";
const std::string kGenericCleaner = R"((?ig)((\?|\&|\&amp;)*(url|link|lnk|uri)=))";
const std::string kRedirFinder = R"((?ig)(redir=(http://|https://|[a-zA-Z\d])[\w\-\./]+))";
const std::string kRedirCleaner = R"((?ig)((\?|\&|\&amp;)*redir=))";

// An empty list turns rewriting off even when the flag is true, which the redirect suite uses as
// its plain-resolution baseline.
const std::vector<std::string> kNone;
// Finders and cleaners pair by index, and the generic pair comes first, so it decides whenever
// both patterns match.
const std::vector<std::string> kFinders = {kGenericFinder, kRedirFinder};
const std::vector<std::string> kCleaners = {kGenericCleaner, kRedirCleaner};

// ---------------------------------------------------------------------------
// Path helpers

struct PathCase {
  // Depth is the number of slashes minus one, and zero with none: "//h/" has three slashes, so
  // depth 2. The parent keeps the text up to and including the next-to-last slash and is unchanged
  // with fewer than two slashes, so "/a/b" gives "/" and "/a" stays "/a".
  const char *path;
  int depth;
  const char *parent;
};

TEST(UriPath, DepthAndParent) {
  const PathCase cases[] = {
      {"", 0, ""},           {"/", 0, "/"},         {"/a/", 1, "/"},          {"/a/b/", 2, "/a/"},
      {"/a/b/c/", 3, "/a/b/"}, {"//h/", 2, "//"},    {"a/", 0, "a/"},          {"/a", 0, "/a"},
      {"/a/b", 1, "/"},      {"///", 2, "//"},
  };
  for (const PathCase &c : cases) {
    EXPECT_EQ(PathDepthOf(c.path), c.depth) << c.path;
    EXPECT_EQ(ParentPathOf(c.path), c.parent) << c.path;
  }
}

// "/" has a single slash, so ParentPathOf returns it unchanged and repeated climbing stays at the
// root.
TEST(UriPath, ClimbingStopsAtTheRoot) {
  std::string_view dir = "/a/b/c/";
  const char *expected[] = {"/a/b/", "/a/", "/", "/", "/"};
  for (const char *step : expected) {
    dir = ParentPathOf(dir);
    EXPECT_EQ(dir, step);
  }
}

// ---------------------------------------------------------------------------
// Create

struct CreateCase {
  // Each row gives an input text followed by the fields expected after parsing it, in the order
  // the test compares them.
  const char *text;
  const char *protocol, *host, *port, *path, *document, *params;
  const char *siteURL, *fullURL;
  int depth;
  bool valid;
};

// Prints only the input text, so a failing row is named by what was parsed.
std::ostream &operator<<(std::ostream &os, const CreateCase &c) { return os << '"' << c.text << '"'; }

class TURICreate : public ::testing::TestWithParam<CreateCase> {};

// Any scheme other than https, such as ftp or gopher, is read as http while host, port and path
// are kept. The fragment is dropped, the port must be numeric for IsValid, and a freshly parsed
// TURI is never SameSite or Redirected.
TEST_P(TURICreate, DefaultsAndNormalisesTheScheme) {
  const CreateCase &c = GetParam();
  const TURI uri(c.text);
  EXPECT_EQ(uri.Protocol, c.protocol);
  EXPECT_EQ(uri.Host, c.host);
  EXPECT_EQ(uri.Port, c.port);
  EXPECT_EQ(uri.Path, c.path);
  EXPECT_EQ(uri.Document, c.document);
  EXPECT_EQ(uri.Params, c.params);
  EXPECT_EQ(uri.GetSiteURL(), c.siteURL);
  EXPECT_EQ(uri.GetFullURL(), c.fullURL);
  EXPECT_EQ(uri.PathDepth, c.depth);
  EXPECT_EQ(uri.IsValid(), c.valid);
  EXPECT_FALSE(uri.SameSite);
  EXPECT_FALSE(uri.Redirected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TURICreate,
    ::testing::Values(
        // text, protocol, host, port, path, document, params, site URL, full URL, depth, valid
        CreateCase{"example.com", "http", "example.com", "", "/", "", "", "http://example.com/",
                   "http://example.com/", 0, true},
        CreateCase{"www.example.com/dir/page.html?x=1#f", "http", "www.example.com", "", "/dir/", "page.html",
                   "x=1", "http://www.example.com/dir/", "http://www.example.com/dir/page.html?x=1", 1, true},
        CreateCase{"localhost:8080/a/b/", "http", "localhost", "8080", "/a/b/", "", "",
                   "http://localhost:8080/a/b/", "http://localhost:8080/a/b/", 2, true},
        CreateCase{"ftp://files.example.org/pub/f.txt", "http", "files.example.org", "", "/pub/", "f.txt", "",
                   "http://files.example.org/pub/", "http://files.example.org/pub/f.txt", 1, true},
        CreateCase{"gopher://h:70/1/", "http", "h", "70", "/1/", "", "", "http://h:70/1/", "http://h:70/1/", 1,
                   true},
        // A scheme is case-insensitive: kept in lower case.
        CreateCase{"HTTP://Example.com/A/", "http", "Example.com", "", "/A/", "", "", "http://Example.com/A/",
                   "http://Example.com/A/", 1, true},
        CreateCase{"Https://h/", "https", "h", "", "/", "", "", "https://h/", "https://h/", 0, true},
        CreateCase{"//cdn.example.net/x", "http", "cdn.example.net", "", "/", "x", "", "http://cdn.example.net/",
                   "http://cdn.example.net/x", 0, true},
        CreateCase{"[::1]:8080", "http", "[::1]", "8080", "/", "", "", "http://[::1]:8080/",
                   "http://[::1]:8080/", 0, true},
        CreateCase{"  http://h/x \r\n", "http", "h", "", "/", "x", "", "http://h/", "http://h/x", 0, true},
        // Nothing to walk: no host, or an authority that cannot be split.
        CreateCase{"", "http", "", "", "/", "", "", "http:///", "http:///", 0, false},
        CreateCase{"http://", "http", "", "", "/", "", "", "http:///", "http:///", 0, false},
        CreateCase{"http://h:port/", "http", "h", "port", "/", "", "", "http://h:port/", "http://h:port/", 0,
                   false},
        CreateCase{"javascript:void(0)", "http", "javascript", "void(0)", "/", "", "",
                   "http://javascript:void(0)/", "http://javascript:void(0)/", 0, false}));

// When either user or password is present, the colon is always written, so "u@h" gives "u:@h"; a
// bare "@" drops out. The forms nest: site is prefix plus Path, page is site plus Document, and
// full adds "?" and Params without the fragment.
TEST(TURI, UserInfoAppearsWhenEitherPartIsPresent) {
  struct Case {
    const char *text, *prefix;
  };
  const Case cases[] = {
      {"http://u:p@h:81/d/x?q#f", "http://u:p@h:81"},
      {"http://u@h/", "http://u:@h"},
      {"http://:p@h/", "http://:p@h"},
      {"http://@h/", "http://h"},
      {"http://h/", "http://h"},
  };
  for (const Case &c : cases) {
    const TURI uri(c.text);
    EXPECT_EQ(uri.GetPrefix(), c.prefix) << c.text;
    EXPECT_EQ(uri.GetSiteURL(), uri.GetPrefix() + uri.Path) << c.text;
    EXPECT_EQ(uri.GetPageURL(), uri.GetSiteURL() + uri.Document) << c.text;
  }
  const TURI full("http://u:p@h:81/d/x?q#f");
  EXPECT_EQ(full.GetPageURL(), "http://u:p@h:81/d/x");
  EXPECT_EQ(full.GetFullURL(), "http://u:p@h:81/d/x?q");
}

// These inputs include an explicit port 80, user info and an empty query after "x?" to exercise
// the edges where the two full forms could differ.
TEST(TURI, FrontierFormIsTheParserFullForm) {
  // The walker keys its frontier and its offered sites on one form; the
  // URL's own full form and the parser's must never drift apart.
  const char *texts[] = {"http://u:p@h:81/d/x?q#f", "https://H/", "example.com/a?b", "http://h:80/",
                         "http://[::1]/x?"};
  for (const char *text : texts) {
    const TURI uri(text);
    EXPECT_EQ(uri.GetFullURL(), uri.GetFullURI()) << text;
  }
}

// Only the host is examined, so a dot in the path of "localhost/a.b/c.d" does not count, and a
// bracketed IPv6 host has none.
TEST(TURI, HostHasDot) {
  EXPECT_TRUE(TURI("www.example.com").HostHasDot());
  EXPECT_TRUE(TURI("http://127.0.0.1:8080/").HostHasDot());
  EXPECT_FALSE(TURI("localhost/a.b/c.d").HostHasDot());
  EXPECT_FALSE(TURI("http://[::1]/").HostHasDot());
  EXPECT_FALSE(TURI("").HostHasDot());
}

// ---------------------------------------------------------------------------
// Resolution of links

struct ResolveCase {
  // The base is parsed from text, the link is resolved with the flag on and both rule lists, and
  // the expected full URL, SameSite and depth follow.
  const char *base;
  const char *link;
  const char *fullURL;
  bool sameSite;
  int depth;
};

std::ostream &operator<<(std::ostream &os, const ResolveCase &c) {
  return os << '"' << c.link << "\" on \"" << c.base << '"';
}

class TURIResolve : public ::testing::TestWithParam<ResolveCase> {};

// Resolution must also keep PathDepth equal to PathDepthOf(Path). None of these links carries an
// address in its query, so Redirected stays false.
TEST_P(TURIResolve, ResolvesAgainstTheBaseDirectory) {
  const ResolveCase &c = GetParam();
  const TURI base(c.base);
  const TURI uri = TURI::CreateResolved(c.link, true, base, kFinders, kCleaners);
  EXPECT_EQ(uri.GetFullURL(), c.fullURL);
  EXPECT_EQ(uri.SameSite, c.sameSite);
  EXPECT_EQ(uri.PathDepth, c.depth);
  EXPECT_EQ(uri.PathDepth, PathDepthOf(uri.Path));
  EXPECT_FALSE(uri.Redirected);
}

// Base directory "/dir/sub/" at depth 2; the base's document, query and fragment never reach a
// relative link.
constexpr const char *kPage = "http://www.example.com/dir/sub/page.html?a=1#top";

INSTANTIATE_TEST_SUITE_P(
    Cases, TURIResolve,
    ::testing::Values(
        ResolveCase{kPage, "other.html", "http://www.example.com/dir/sub/other.html", true, 2},
        ResolveCase{kPage, "deeper/x.html", "http://www.example.com/dir/sub/deeper/x.html", true, 3},
        ResolveCase{kPage, "../up.html", "http://www.example.com/dir/up.html", true, 1},
        ResolveCase{kPage, "../", "http://www.example.com/dir/", true, 1},
        ResolveCase{kPage, "../../top.html", "http://www.example.com/top.html", true, 0},
        ResolveCase{kPage, "../../../../top.html", "http://www.example.com/top.html", true, 0},
        // A page one directory deep: climbing twice lands in the root.
        ResolveCase{"http://h/d/page.html", "../../x.html", "http://h/x.html", true, 0},
        ResolveCase{"http://h/", "../x", "http://h/x", true, 0},
        // Only leading "./" (after the "../") are dropped.
        ResolveCase{kPage, "././x", "http://www.example.com/dir/sub/x", true, 2},
        ResolveCase{kPage, "../.././x", "http://www.example.com/x", true, 0},
        ResolveCase{kPage, "./../x", "http://www.example.com/dir/sub/../x", true, 3},
        ResolveCase{kPage, "a/./b", "http://www.example.com/dir/sub/a/./b", true, 4},
        ResolveCase{kPage, "/abs/x.html", "http://www.example.com/abs/x.html", true, 1},
        ResolveCase{kPage, "../../../abs/", "http://www.example.com/abs/", true, 1},
        // "//" links are root-relative: both slashes stay after the prefix.
        ResolveCase{kPage, "//cdn.example.net/lib.js", "http://www.example.com//cdn.example.net/lib.js", true,
                    2},
        // Query-only and fragment-only links: the base document is lost.
        ResolveCase{kPage, "?page=2", "http://www.example.com/dir/sub/?page=2", true, 2},
        ResolveCase{kPage, "?", "http://www.example.com/dir/sub/", true, 2},
        ResolveCase{kPage, "#section", "http://www.example.com/dir/sub/", true, 2},
        ResolveCase{kPage, "", "http://www.example.com/dir/sub/", true, 2},
        // Only lower-case "http://" and "https://" make a link absolute.
        ResolveCase{kPage, "HTTP://other.com/x", "http://other.com/x", false, 0},
        ResolveCase{kPage, "ftp://other.com/x", "http://www.example.com/dir/sub/ftp://other.com/x", true, 5},
        // Blanks around a link and line breaks inside it are dropped.
        ResolveCase{kPage, "  other.html\r\n", "http://www.example.com/dir/sub/other.html", true, 2},
        ResolveCase{kPage, " http://other.com/a\n/b/ ", "http://other.com/a/b/", false, 2},
        // Absolute links: same site only with byte-equal protocol, host and port.
        ResolveCase{kPage, "http://www.example.com/dir/x", "http://www.example.com/dir/x", true, 1},
        ResolveCase{kPage, "http://WWW.example.com/dir/x", "http://WWW.example.com/dir/x", false, 1},
        ResolveCase{kPage, "https://www.example.com/dir/x", "https://www.example.com/dir/x", false, 1},
        ResolveCase{kPage, "http://www.example.com:80/x", "http://www.example.com:80/x", false, 0},
        ResolveCase{kPage, "http://example.com/dir/x", "http://example.com/dir/x", false, 1},
        ResolveCase{kPage, "http://other.com", "http://other.com/", false, 0},
        ResolveCase{"HTTP://h/", "http://h/x", "http://h/x", true, 0},
        ResolveCase{"https://h:8443/d/", "x", "https://h:8443/d/x", true, 1},
        ResolveCase{"https://h:8443/d/", "https://h:8443/y", "https://h:8443/y", true, 0}));

// Every pair of bases and links is tried. Site URLs and SameSite agree only for byte-equal texts,
// so host case, scheme and an explicit port each make a different site.
TEST(TURI, DifferentCaseOrSchemeMakesDifferentSites) {
  const char *sites[] = {"http://example.com/", "http://Example.com/", "https://example.com/",
                         "http://example.com:8080/"};
  for (const char *a : sites) {
    for (const char *b : sites) {
      const TURI base(a);
      const TURI other(b);
      // Flag off and empty rule lists, so only plain resolution decides SameSite.
      const TURI link = TURI::CreateResolved(b, false, base, kNone, kNone);
      const bool same = std::string_view(a) == b;
      EXPECT_EQ(base.GetSiteURL() == other.GetSiteURL(), same) << a << " / " << b;
      EXPECT_EQ(link.SameSite, same) << a << " / " << b;
    }
  }
  // The scheme's case makes no other site.
  const TURI lower("http://example.com/");
  EXPECT_EQ(TURI("HTTP://example.com/").GetSiteURL(), lower.GetSiteURL());
  EXPECT_TRUE(TURI::CreateResolved("HTTP://example.com/x", false, lower, kNone, kNone).SameSite);
}

// A relative link, or an absolute link on the base's host, gets the base's user info even in place
// of its own "v:q". A link to another host keeps its own.
TEST(TURI, UserInfoOfTheSiteIsCarriedToItsPages) {
  const TURI base("http://u:p@h/d/");
  struct Case {
    const char *link, *fullURL;
  };
  const Case cases[] = {
      {"x", "http://u:p@h/d/x"},
      {"/y", "http://u:p@h/y"},
      {"http://h/z", "http://u:p@h/z"},
      {"http://v:q@h/z", "http://u:p@h/z"},
      {"http://v:q@other/z", "http://v:q@other/z"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(TURI::CreateResolved(c.link, false, base, kNone, kNone).GetFullURL(), c.fullURL) << c.link;
  }
}

// The default-constructed base has an empty Path, yet resolution still puts a slash between the
// host and the link.
TEST(TURI, BaseWithoutPathNeverGluesTheLinkToTheHost) {
  TURI base;
  base.Protocol = "http";
  base.Host = "h";
  EXPECT_EQ(TURI::CreateResolved("x.html", false, base, kNone, kNone).GetFullURL(), "http://h/x.html");
}

// ---------------------------------------------------------------------------
// Scripted-links finder

struct RedirectCase {
  const char *link;
  const char *fullURL;
  bool redirected;
  bool sameSite;
};

std::ostream &operator<<(std::ostream &os, const RedirectCase &c) { return os << '"' << c.link << '"'; }

class TURIRedirect : public ::testing::TestWithParam<RedirectCase> {};

// Each link is resolved three ways. With the flag and rules it may be rewritten; with the flag
// off, or with empty lists, it is only resolved, and those two results must match.
TEST_P(TURIRedirect, RewritesLinksCarriedInTheQuery) {
  const RedirectCase &c = GetParam();
  const TURI base("http://www.example.com/dir/page.html");
  const TURI uri = TURI::CreateResolved(c.link, true, base, kFinders, kCleaners);
  EXPECT_EQ(uri.GetFullURL(), c.fullURL);
  EXPECT_EQ(uri.Redirected, c.redirected);
  EXPECT_EQ(uri.SameSite, c.sameSite);
  EXPECT_EQ(uri.PathDepth, PathDepthOf(uri.Path));

  // Without the flag the same link is only resolved.
  const TURI plain = TURI::CreateResolved(c.link, false, base, kFinders, kCleaners);
  EXPECT_FALSE(plain.Redirected);
  const TURI noFinder = TURI::CreateResolved(c.link, true, base, kNone, kNone);
  EXPECT_FALSE(noFinder.Redirected);
  EXPECT_EQ(plain.GetFullURL(), noFinder.GetFullURL());
}

// "go.php?url=" does not match because the finder needs at least two characters after "=". A
// rewritten target keeps the SameSite of the link that carried it.
INSTANTIATE_TEST_SUITE_P(
    Cases, TURIRedirect,
    ::testing::Values(
        // A relative link carrying another site: rewritten, and still flagged
        // as same site because it was relative.
        RedirectCase{"go.php?url=http://other.org/path/x.html", "http://other.org/path/x.html", true, true},
        RedirectCase{"go.php?url=other.org/x", "http://other.org/x", true, true},
        RedirectCase{"go.php?id=7&LINK=https://secure.org/a/", "https://secure.org/a/", true, true},
        RedirectCase{"go.php?id=7&amp;lnk=www.other.org/", "http://www.other.org/", true, true},
        // An absolute link: same site only when the target is on the base's host.
        RedirectCase{"http://third.net/out?uri=https://secure.org/a", "https://secure.org/a", true, false},
        RedirectCase{"http://third.net/out?uri=www.example.com/dir/q", "http://www.example.com/dir/q", true,
                     true},
        // The target's scheme in any case is the same scheme.
        RedirectCase{"go.php?url=HTTP://o.org/x", "http://o.org/x", true, true},
        // A host that merely begins with "http" still gets a scheme.
        RedirectCase{"go.php?url=httpbin.org/get", "http://httpbin.org/get", true, true},
        // The update pair, tried after the generic pair.
        RedirectCase{"r.php?redir=http://x.org/", "http://x.org/", true, true},
        // Both patterns would match: the first in the list decides.
        RedirectCase{"r.php?redir=http://a.org/&url=http://b.org/", "http://b.org/", true, true},
        // The first match in the query is taken.
        RedirectCase{"go?url=a.org/1&url=b.org/2", "http://a.org/1", true, true},
        // No match: the link stays as resolved.
        RedirectCase{"go.php?id=5", "http://www.example.com/dir/go.php?id=5", false, true},
        RedirectCase{"go.php?url=", "http://www.example.com/dir/go.php?url=", false, true},
        // Without a query nothing is rewritten, wherever the parameter appears.
        RedirectCase{"page/url=http://o.org/x", "http://www.example.com/dir/page/url=http://o.org/x", false,
                     true},
        RedirectCase{"go.php#url=http://o.org/", "http://www.example.com/dir/go.php", false, true},
        RedirectCase{"http://www.example.com/url=o.org", "http://www.example.com/url=o.org", false, true}));

TEST(TURI, FinderWithoutCleanerTakesTheTextAsFound) {
  const TURI base("http://h/");
  const std::vector<std::string> cleaners = {kGenericCleaner};  // nothing at index 1
  const TURI uri = TURI::CreateResolved("r?redir=x.org/y", true, base, kFinders, cleaners);
  EXPECT_TRUE(uri.Redirected);
  EXPECT_EQ(uri.GetFullURL(), "http://redir=x.org/y");
}

// "z*" matches the empty string at every position, so the first finder always matches but collects
// nothing. The search still ends there, the generic finder never runs, and the link stays as
// resolved.
TEST(TURI, FirstMatchingFinderStopsTheSearchEvenWhenItCollectsNothing) {
  const TURI base("http://h/");
  // Matches every query, but only with empty texts.
  const std::vector<std::string> finders = {"z*", kGenericFinder};
  const std::vector<std::string> cleaners = {"", kGenericCleaner};
  const TURI uri = TURI::CreateResolved("go?url=o.org/", true, base, finders, cleaners);
  EXPECT_FALSE(uri.Redirected);
  EXPECT_EQ(uri.GetFullURL(), "http://h/go?url=o.org/");
}

// When the whole match is empty, the first non-empty group is used. Otherwise the whole match is
// cleaned: "DEST=o.org/p" minus "^[^=]*=" gives "o.org/p". In the look-behind case the empty first
// match after "to=" is skipped for "b.org".
TEST(TURI, FinderCollectsGroupsWhenTheWholeMatchIsEmpty) {
  const TURI base("http://h/");
  struct Case {
    const char *finder, *cleaner, *link, *fullURL;
  };
  const Case cases[] = {
      // Whole match empty (look-ahead): the first non-empty group is taken.
      {R"((?=to=([\w.]+)))", "", "go?x=1&to=o.org", "http://o.org/"},
      // Whole match first, then groups: the cleaner works on the whole match.
      {"(?i)(?:to|dest)=([^&]*)", "^[^=]*=", "go?DEST=o.org/p&x=1", "http://o.org/p"},
      // The first match with any non-empty text wins over later ones.
      {"(?i)(?<=to=)[^&]*", "", "go?to=&to=b.org", "http://b.org/"},
  };
  for (const Case &c : cases) {
    // One-element finder and cleaner lists are built for each case.
    const TURI uri = TURI::CreateResolved(c.link, true, base, {c.finder}, {c.cleaner});
    EXPECT_TRUE(uri.Redirected) << c.link;
    EXPECT_EQ(uri.GetFullURL(), c.fullURL) << c.link;
  }
}

// The same link is resolved before and after the vectors change, and the second call must follow
// the new rule, so the lists' current contents are what count at each call.
TEST(TURI, EditedFinderRuleTakesEffectAtTheNextLink) {
  const TURI base("http://h/");
  const char *link = "go?to=a.org&url=b.org";
  std::vector<std::string> finders = {kGenericFinder};
  std::vector<std::string> cleaners = {kGenericCleaner};
  EXPECT_EQ(TURI::CreateResolved(link, true, base, finders, cleaners).GetFullURL(), "http://b.org/");
  finders[0] = "(?i)to=[^&]+";
  cleaners[0] = "to=";
  EXPECT_EQ(TURI::CreateResolved(link, true, base, finders, cleaners).GetFullURL(), "http://a.org/");
}

// Four threads make 2000 calls each on the shared base and rule vectors. Each thread counts its
// failures in its own slot, so the threads never write the same element, and every slot must end
// at zero.
TEST(TURI, ResolvesOnSeveralThreadsAtOnce) {
  // Every walker thread resolves its own links with the shared rule lists.
  const TURI base("http://www.example.com/dir/page.html");
  std::vector<std::thread> threads;
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop variable moves on. Everything else is captured by
    // reference and stays alive until the joins below.
    threads.emplace_back([&, t] {
      const std::string target = "site" + std::to_string(t) + ".org/p";
      for (int i = 0; i < 2000; ++i) {
        const TURI uri = TURI::CreateResolved("go?url=" + target, true, base, kFinders, kCleaners);
        if (uri.GetFullURL() != "http://" + target || !uri.Redirected) ++failures[t];
      }
    });
  }
  for (std::thread &thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
}

// An invalid pattern surfaces as ERegExpr from the regex layer rather than being ignored.
TEST(TURI, BrokenFinderPatternRaisesTheEngineError) {
  const TURI base("http://h/");
  const std::vector<std::string> broken = {"(unclosed"};
  EXPECT_THROW(TURI::CreateResolved("go?url=o.org/", true, base, broken, broken), ERegExpr);
  // Never evaluated for a link without a query.
  EXPECT_NO_THROW(TURI::CreateResolved("go", true, base, broken, broken));
}

TEST(TURI, HostileLinksResolveWithoutCrashing) {
  const TURI base("http://h/a/b/");
  std::string bytes;
  // Bytes run from 1 so this string holds no NUL; the link built from an explicit length of 12
  // below carries two NULs instead.
  for (int c = 1; c < 256; ++c) bytes += static_cast<char>(c);
  // The links are a long dot run, 20000 "../" climbs, 50000 empty query fields before a url=
  // parameter, a 50000-character value, all non-NUL bytes raw, after a scheme and in a query, and
  // leading NULs.
  const std::vector<std::string> links = {
      std::string(30000, '.') + "/",
      [] {
        std::string s;
        for (int i = 0; i < 20000; ++i) s += "../";
        return s;
      }(),
      "?" + std::string(50000, '&') + "url=o.org/",
      "?url=" + std::string(50000, 'a'),
      bytes,
      "http://" + bytes,
      "go?url=" + bytes,
      std::string("\0\0?url=x.org", 12),
  };
  for (const std::string &link : links) {
    // Declared outside EXPECT_NO_THROW so the checks below can still read the result after a
    // possible throw.
    TURI uri;
    EXPECT_NO_THROW(uri = TURI::CreateResolved(link, true, base, kFinders, kCleaners));
    // Whatever the input, the depth invariant must hold and no CR or LF may reach the full URL.
    EXPECT_EQ(uri.PathDepth, PathDepthOf(uri.Path));
    EXPECT_EQ(uri.GetFullURL().find_first_of("\r\n"), std::string::npos);
  }
}

}  // namespace
}  // namespace skimbolt
