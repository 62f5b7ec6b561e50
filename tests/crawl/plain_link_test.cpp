// The walker's shortcut for plain links: the cases it takes and leaves, and a
// differential test against the general resolution (TURI::CreateResolved and
// GetFullURL) with the program's finder and cleaner pairs on random links.

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "analysis/im/LinkClassifier.h"
#include "crawl/PlainLink.h"
#include "crawl/TURI.h"

namespace skimbolt {
namespace {

const std::vector<std::string> kFinders = {R"((?ig)((url|link|lnk|uri)=(http://|https://|[a-zA-Z\d])[\w\-\./]+))",
                                           R"((?ig)(redir=(http://|https://|[a-zA-Z\d])[\w\-\./]+))"};
const std::vector<std::string> kCleaners = {R"((?ig)((\?|\&|\&amp;)*(url|link|lnk|uri)=))",
                                            R"((?ig)((\?|\&|\&amp;)*redir=))"};

struct PlainCase {
  const char *base;
  const char *link;
  const char *full;  // nullptr: not a plain link
};

TEST(PlainLink, TakesPlainLinksAndLeavesTheRest) {
  const PlainCase cases[] = {
      {"http://127.0.0.5:81/dir/page.html?a=1#top", "other.html", "http://127.0.0.5:81/dir/other.html"},
      {"http://127.0.0.5:81/dir/page.html", "/top.html", "http://127.0.0.5:81/top.html"},
      {"http://127.0.0.5:81/dir/page.html", "sub/x-y_z.html", "http://127.0.0.5:81/dir/sub/x-y_z.html"},
      {"http://127.0.0.5:81/dir/page.html", "http://127.0.0.5:81/p.html", "http://127.0.0.5:81/p.html"},
      {"http://127.0.0.5:81", "p.html", "http://127.0.0.5:81/p.html"},
      {"https://127.0.0.5/d/", "p.html", "https://127.0.0.5/d/p.html"},
      {"http://127.0.0.5:81/d/", "//127.0.0.6/x", "http://127.0.0.5:81//127.0.0.6/x"},
      // Left to the general path: climbing, queries, fragments, blanks,
      // schemes, other sites, other letter cases, user info, 8-bit bytes.
      {"http://127.0.0.5:81/d/", "../up.html", nullptr},
      {"http://127.0.0.5:81/d/", "./here.html", nullptr},
      {"http://127.0.0.5:81/d/", "p.html?url=http://127.0.0.9/", nullptr},
      {"http://127.0.0.5:81/d/", "p.html#part", nullptr},
      {"http://127.0.0.5:81/d/", " p.html", nullptr},
      {"http://127.0.0.5:81/d/", "mailto:x@127.0.0.5", nullptr},
      {"http://127.0.0.5:81/d/", "http://127.0.0.6:81/p.html", nullptr},
      {"http://127.0.0.5:81/d/", "http://127.0.0.5:810/p.html", nullptr},
      {"http://127.0.0.5:81/d/", "HTTP://127.0.0.5:81/p.html", nullptr},
      {"http://127.0.0.5:81/d/", "caf\xe9.html", nullptr},
      {"http://user:pw@127.0.0.5:81/d/", "p.html", nullptr},
      {"http://127.0.0.5:99999/d/", "p.html", nullptr},
      {"http://127.0.0.5:81/d/", "", nullptr},
  };
  for (const PlainCase &c : cases) {
    SCOPED_TRACE(std::string(c.link) + " on " + c.base);
    const TURI base(c.base);
    const TPlainLinkBase plain(base);
    std::string full;
    const bool taken = PlainLinkFullURL(c.link, plain, full);
    ASSERT_EQ(taken, c.full != nullptr);
    if (taken) {
      EXPECT_EQ(full, c.full);
    }
  }
}

// Whatever the shortcut answers must be what the general path gives: the same
// full URL, a valid same-site page link that no finder rewrote.
TEST(PlainLink, EqualsTheGeneralResolutionOnRandomLinks) {
  const std::vector<std::string> pieces = {
      "a", "p1.html", "index.html", "/", "//", ".", "..", "../", "./", "?", "#", ":", "%41", "@", "\\", " ",
      "\t", "\n", "\xe9", "x=1", "&", "url=http://127.0.0.9/y", "redir=z.html", "http://127.0.0.5:81",
      "http://127.0.0.5:81/", "HTTP://127.0.0.5:81/", "https://127.0.0.5:81/", "http://127.0.0.5:810/",
      "http://127.0.0.6:81/", "mailto:", "-", "_", "~", "+", "*", "'", "(", ")"};
  const std::vector<std::string> bases = {
      "http://127.0.0.5:81/", "http://127.0.0.5:81/dir/sub/page.html?a=1#top", "http://127.0.0.5:81",
      "https://127.0.0.5:81/d/", "http://user:pw@127.0.0.5:81/d/", "HTTP://127.0.0.5:81/D/",
      "http://127.0.0.5:99999/", "http://127.0.0.5/"};
  std::mt19937 random(20261213);
  std::size_t taken = 0, left = 0;
  for (const std::string &baseText : bases) {
    const TURI base(baseText);
    const TPlainLinkBase plain(base);
    for (int i = 0; i < 6000; ++i) {
      std::string link;
      const int count = 1 + static_cast<int>(random() % 5);
      for (int k = 0; k < count; ++k) link += pieces[random() % pieces.size()];
      std::string full;
      if (!PlainLinkFullURL(link, plain, full)) {
        ++left;
        continue;
      }
      ++taken;
      SCOPED_TRACE("\"" + link + "\" on " + baseText);
      const TURI general = TURI::CreateResolved(link, true, base, kFinders, kCleaners);
      ASSERT_TRUE(general.IsValid());
      ASSERT_TRUE(general.SameSite);
      ASSERT_FALSE(general.Redirected);
      ASSERT_EQ(full, general.GetFullURL());
      const TLinkKind kind = ClassifyLink(link);
      ASSERT_TRUE(kind == kLinkPage || kind == kLinkSecurePage);
      ASSERT_LE(SchemeIndex(link), 2);  // 1 http, 2 https: never a foreign scheme
    }
  }
  // Both paths are exercised.
  EXPECT_GT(taken, 3000u);
  EXPECT_GT(left, 3000u);
}

// Every byte value at every place of links of every length up to three
// words, relative and absolute: taken exactly when each byte after the
// prefix is printable ASCII other than "?", "#" and ":" (and a relative link
// does not begin with a dot).
TEST(PlainLink, EveryByteAtEveryPlaceAgreesWithTheByteRule) {
  const auto plainByte = [](unsigned char ch) { return ch > 0x20 && ch < 0x7F && ch != '?' && ch != '#' && ch != ':'; };
  const TURI base("http://127.0.0.5:81/dir/page.html");
  const TPlainLinkBase plain(base);
  const std::string prefix = "http://127.0.0.5:81/";
  std::string full;
  for (std::size_t length = 1; length <= 24; ++length)
    for (std::size_t at = 0; at < length; ++at)
      for (int value = 0; value < 256; ++value) {
        const auto ch = static_cast<unsigned char>(value);
        std::string relative(length, 'a');
        relative[at] = static_cast<char>(ch);
        const bool relativeTaken = plainByte(ch) && !(at == 0 && ch == '.');
        ASSERT_EQ(PlainLinkFullURL(relative, plain, full), relativeTaken) << length << " " << at << " " << value;
        if (relativeTaken) {
          ASSERT_EQ(full, (ch == '/' && at == 0 ? "http://127.0.0.5:81" : "http://127.0.0.5:81/dir/") + relative);
        }
        const std::string absolute = prefix + relative;
        ASSERT_EQ(PlainLinkFullURL(absolute, plain, full), plainByte(ch)) << "absolute " << length << " " << at << " " << value;
      }
}

}  // namespace
}  // namespace skimbolt
