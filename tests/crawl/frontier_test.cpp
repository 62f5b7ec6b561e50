// The frontier of a walk: breadth-first order, the "known" test (any
// occurrence inside a URL of the frontier counts), and the separator byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <utility>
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

// A walk going on from a journal: taken and pending pages interleaved, the
// pending ones taken in their order, the others never.
TEST(Frontier, TakenEntriesAreSkippedAndPendingOnesKeepTheirOrder) {
  std::mt19937 random(5);
  TFrontier frontier;
  std::deque<std::string> expected;
  for (int i = 0; i < 600; ++i) {
    const std::string url = "http://h/" + std::to_string(i);
    switch (random() % 3) {
      case 0:
        frontier.AddTaken(url);
        break;
      case 1:
        frontier.AddPending(url);
        expected.push_back(url);
        break;
      default:
        if (expected.empty()) {
          ASSERT_FALSE(frontier.TakeNext()) << i;
        } else {
          ASSERT_EQ(frontier.TakeNext(), expected.front()) << i;
          expected.pop_front();
        }
    }
    ASSERT_EQ(frontier.PendingCount(), expected.size()) << i;
    ASSERT_EQ(frontier.HasPending(), !expected.empty()) << i;
    if (i == 400) {
      frontier.Clear();
      expected.clear();
    }
  }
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

// The pages of one site as a walk meets them: long common stretches, lengths
// on both sides of multiples of eight (the hash reads eight bytes at a time),
// and, probed against them, the near misses a whole-URL table must turn away:
// every leading part, the URL with one more byte, with one byte changed at
// either end or in the middle, and the same length shifted by one character.
// Enough URLs for the hash table to grow several times and probe in runs.
TEST(Frontier, IndexedTestAgreesWithScanOnNearMisses) {
  std::mt19937 random(20261214);
  const std::vector<std::string> names = {"", "a", "ab", "abcdefg", "abcdefgh", "abcdefghi", "p", "page", "index.html"};
  std::vector<std::string> corpus;
  for (int i = 0; i < 700; ++i) {
    std::string url = random() % 5 ? "http://127.0.1.1:8431/" : "https://127.0.1.2/";
    for (int depth = static_cast<int>(random() % 3); depth > 0; --depth)
      url += "d" + std::to_string(random() % 4) + "/";
    url += names[random() % names.size()] + std::to_string(random() % 60);
    if (random() % 7 == 0) url += "?u=http://127.0.1.3/x";
    if (random() % 13 == 0) url += "\xC2\xB5tail";  // cut when taken
    corpus.push_back(std::move(url));
  }
  const auto nearMisses = [](const std::string &url) {
    std::vector<std::string> probes = {url, url + "x", url + "/"};
    for (std::size_t n = 1; n < url.size(); ++n) probes.push_back(url.substr(0, n));
    for (const std::size_t at : {std::size_t{0}, url.size() / 2, url.size() - 1}) {
      std::string changed = url;
      changed[at] = static_cast<char>(changed[at] ^ 1);
      probes.push_back(std::move(changed));
    }
    probes.push_back(url.substr(1) + "x");
    return probes;
  };
  TFrontier frontier;
  std::size_t known = 0;
  std::size_t probed = 0;
  for (std::size_t i = 0; i < corpus.size(); ++i) {
    frontier.AddPending(corpus[i]);
    if (random() % 3 == 0) frontier.TakeNext();
    if (i % 100 != 99) continue;
    // Every URL of the corpus, added or not yet, and its near misses.
    for (std::size_t j = 0; j < corpus.size(); j += 1 + random() % 4)
      for (const std::string &probe : nearMisses(corpus[j])) {
        const bool scanned = KnownByScan(frontier, probe);
        ASSERT_EQ(frontier.IsKnown(probe), scanned) << probe << " after " << i + 1 << " URLs";
        known += scanned;
        ++probed;
      }
  }
  // Both answers must have been met often enough for the comparison to mean something.
  EXPECT_GT(known, probed / 10);
  EXPECT_LT(known, probed - probed / 10);
  // The entries keep their texts, in their order, as the scan read them.
  for (std::size_t i = 0; i < frontier.Count(); ++i)
    EXPECT_EQ(frontier.EntryText(i).substr(3), frontier.UrlAt(i)) << i;
}

// A URL read back from the frontier and added to it again: the texts' buffer
// grows while the URL is read from it (under the address sanitizer, a read of
// freed memory when the URL is not copied first).
TEST(Frontier, AUrlReadFromTheFrontierCanBeAddedToItAgain) {
  TFrontier frontier;
  frontier.AddPending("http://127.0.0.1/first-page-with-a-long-enough-name.html");
  for (int i = 0; i < 200; ++i) {
    frontier.AddTaken(frontier.UrlAt(frontier.Count() - 1));
    ASSERT_EQ(frontier.UrlAt(frontier.Count() - 1), "http://127.0.0.1/first-page-with-a-long-enough-name.html") << i;
  }
  EXPECT_EQ(frontier.Count(), 201u);
}

// Two URLs of the same length that fall on the same slot of a fresh table
// with the same fingerprint: only their texts tell them apart. Found by
// sorting the hashes of numbered URLs on the bits that decide both (the
// fingerprint and the slot of the smallest table).
TEST(Frontier, SameSlotAndFingerprintStillComparesTheText) {
  constexpr std::uint64_t kSmallestTable = 64;
  constexpr int kIndexBits = 22;
  constexpr std::uint64_t kCount = std::uint64_t{1} << kIndexBits;
  const auto urlOf = [](std::uint64_t n) {
    std::string digits = std::to_string(n);
    return "http://127.0.1.1:8431/p" + std::string(8 - digits.size(), '0') + digits + ".html";
  };
  std::vector<std::uint64_t> keys(kCount);
  for (std::uint64_t n = 0; n < kCount; ++n) {
    const std::uint64_t hash = FrontierUrlHash(urlOf(n));
    const std::uint64_t decisive = (hash >> 32) * kSmallestTable + (hash & (kSmallestTable - 1));
    keys[n] = decisive << kIndexBits | n;
  }
  std::sort(keys.begin(), keys.end());
  std::vector<std::pair<std::string, std::string>> twins;
  for (std::size_t i = 1; i < keys.size(); ++i)
    if (keys[i] >> kIndexBits == keys[i - 1] >> kIndexBits)
      twins.emplace_back(urlOf(keys[i - 1] & (kCount - 1)), urlOf(keys[i] & (kCount - 1)));
  ASSERT_FALSE(twins.empty());
  for (const auto &[first, second] : twins) {
    SCOPED_TRACE(first + " " + second);
    ASSERT_EQ(first.size(), second.size());
    TFrontier frontier;
    frontier.AddPending(first);
    EXPECT_TRUE(frontier.IsKnown(first));
    EXPECT_FALSE(frontier.IsKnown(second));
    frontier.AddPending(second);
    EXPECT_TRUE(frontier.IsKnown(second));
    frontier.Clear();
    frontier.AddTaken(second);
    EXPECT_FALSE(frontier.IsKnown(first));
  }
}

}  // namespace
}  // namespace skimbolt
