// The frontier of a walk: breadth-first order, the "known" test (any
// occurrence inside a URL of the frontier counts), and the separator byte.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "crawl/Frontier.h"

namespace skimbolt {
namespace {

// The known test as a plain scan of the entries, for comparison.
bool KnownByScan(const TFrontier &frontier, const std::string &url) {
  if (url.empty()) return false;
  for (std::size_t i = 0; i < frontier.Count(); ++i)
    if (frontier.EntryText(i).find(url) != std::string::npos) return true;
  return false;
}

TEST(Frontier, TakesPagesFirstInFirstOut) {
  TFrontier frontier;
  EXPECT_FALSE(frontier.TakeNext());
  frontier.AddPending("http://h/1");
  frontier.AddPending("http://h/2");
  EXPECT_EQ(frontier.TakeNext(), "http://h/1");
  frontier.AddPending("http://h/3");
  EXPECT_EQ(frontier.TakeNext(), "http://h/2");
  EXPECT_EQ(frontier.TakeNext(), "http://h/3");
  EXPECT_FALSE(frontier.HasPending());
  EXPECT_FALSE(frontier.TakeNext());
  EXPECT_EQ(frontier.Count(), 3u);
  EXPECT_EQ(frontier.EntryText(0), std::string("1\xC2\xB5http://h/1"));
}

TEST(Frontier, KnownMeansContainedInSomeUrl) {
  TFrontier frontier;
  frontier.AddPending("http://h/dir/page.html?x=1");
  frontier.AddPending("http://h/go?to=http://elsewhere/a/b");
  frontier.TakeNext();
  struct Case {
    std::string url;
    bool known;
  };
  const std::vector<Case> cases = {
      {"http://h/dir/page.html?x=1", true},
      {"http://h/dir/", true},  // a leading part
      {"http://h/dir/page.html?x=12", false},
      {"http://elsewhere/a", true},  // inside another URL's query
      {"HTTP://h/dir/", false},      // case matters
      {"http://h/other", false},
      {"dir/page", true},  // not a URL: plain search
      {"", false},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(frontier.IsKnown(c.url), c.known) << c.url;
    EXPECT_EQ(KnownByScan(frontier, c.url), c.known) << c.url;
  }
}

TEST(Frontier, SeparatorCharacterCutsTheUrlWhenTaken) {
  TFrontier frontier;
  frontier.AddPending("http://h/a\xC2\xB5tail");
  EXPECT_TRUE(frontier.IsKnown("http://h/a\xC2\xB5t"));
  EXPECT_EQ(frontier.TakeNext(), "http://h/a");
  EXPECT_FALSE(frontier.IsKnown("http://h/a\xC2\xB5t"));
  EXPECT_TRUE(frontier.IsKnown("http://h/a"));
}

TEST(Frontier, OtherCharactersEndingInTheSeparatorsLastByteNeverCut) {
  // "е" (Cyrillic, D0 B5), "õ" (C3 B5) and "ĵ" (C4 B5) all end in the byte 0xB5.
  for (const std::string url : {"http://h/\xD0\xB5/x", "http://h/\xC3\xB5", "http://h/\xC4\xB5?q", "http://h/p\xC3\xB5" "e/\xCE\xB5"}) {
    TFrontier frontier;
    frontier.AddPending(url);
    EXPECT_EQ(frontier.TakeNext(), url);
    EXPECT_TRUE(frontier.IsKnown(url));
  }
}

TEST(Frontier, IndexedTestAgreesWithScanOnGeneratedUrls) {
  std::mt19937 random(3);
  const std::vector<std::string> parts = {"http://", "HTTP://", "h", "/", "a", "?u=", "http", "\xC2\xB5", "\xD0\xB5", "\xB5", "x", ".html"};
  auto make = [&] {
    std::string url = random() % 4 ? "http://h/" : "";
    const int n = static_cast<int>(random() % 6);
    for (int i = 0; i < n; ++i) url += parts[random() % parts.size()];
    return url;
  };
  TFrontier frontier;
  for (int round = 0; round < 300; ++round) {
    const std::string candidate = make();
    ASSERT_EQ(frontier.IsKnown(candidate), KnownByScan(frontier, candidate)) << candidate;
    if (random() % 2) frontier.AddPending(candidate);
    if (random() % 3 == 0) frontier.TakeNext();
  }
  // URLs asked again and again, added twice, cut when taken, then cleared:
  // the indexed answer must follow every change.
  const std::vector<std::string> few = {"http://h/a", "http://h/aµx", "http://h/aµ", "http://h/",
                                        "http://h/a?u=http://h/a", "x"};
  for (int round = 0; round < 400; ++round) {
    const std::string candidate = few[random() % few.size()];
    ASSERT_EQ(frontier.IsKnown(candidate), KnownByScan(frontier, candidate)) << round << " " << candidate;
    if (random() % 2) frontier.AddPending(candidate);
    if (random() % 3 == 0) frontier.TakeNext();
    if (round == 200) {
      frontier.Clear();
      ASSERT_FALSE(frontier.IsKnown(candidate));
    }
  }
}

}  // namespace
}  // namespace skimbolt
