// Cost of the walker's per-page work that does not depend on the network: the
// one-pass tag finder against the five tag patterns it replaces, and the
// frontier's known-URL test as the frontier grows.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "analysis/page/TagScan.h"
#include "crawl/Frontier.h"
#include "text/RegexText.h"

namespace {

// Returns the elapsed time on the steady clock in milliseconds as a double, so dividing by a round
// or test count keeps fractions.
double MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Builds a synthetic page: a head with one script and one link tag, then, for each anchor, a
// paragraph and an anchor whose href index is i % (anchors / 2 + 1), so links repeat. With 100
// anchors, indices 0 to 50 appear, then 0 to 48 again. An img is added on every tenth anchor.
std::string MakePage(int anchors) {
  std::string page = "<html><head><script src=\"/s.js\"></script><link rel=\"x\" href=\"/c.css\"></head><body>";
  for (int i = 0; i < anchors; ++i) {
    page += "<p>Some text around the link number " + std::to_string(i) + ".</p>";
    page += "<a href=\"/dir/page" + std::to_string(i % (anchors / 2 + 1)) + ".html\" title=\"t\">link</a>";
    if (i % 10 == 0) page += "<img src=\"/img/" + std::to_string(i) + ".png\" alt=\"\">";
  }
  return page + "</body></html>";
}

}  // namespace

int main() {
  using namespace skimbolt;
  // The reference count sums the matches of all five patterns over the page, while the one-pass
  // figure counts only anchors, so the two printed counts differ.
  const char *patterns[] = {
      "(?i-g)(<a\\s([\\x01-\\x3D]|[\\x3F-\\x7F])+>)",   "(?i-g)(<link\\s([\\x01-\\x3D]|[\\x3F-\\x7F])+>)",
      "(?i-g)(<i?frame\\s([\\x01-\\x3D]|[\\x3F-\\x7F])+>)", "(?i-g)(<img\\s([\\x01-\\x3D]|[\\x3F-\\x7F])+>)",
      "(?i-g)(<script\\s([\\x01-\\x3D]|[\\x3F-\\x7F])+>)"};
  std::printf("%-10s %-12s %-14s %-14s\n", "anchors", "page bytes", "one pass ms", "patterns ms");
  for (const int anchors : {100, 1000, 4000}) {
    const std::string page = MakePage(anchors);
    auto start = std::chrono::steady_clock::now();
    std::size_t found = 0;
    constexpr int kRounds = 20;
    // The found count accumulates over all 20 rounds, so the printed count is 20 times the anchors
    // found in one page; only the time is divided by kRounds.
    for (int r = 0; r < kRounds; ++r) found += ScanTags(page).Of(TTagKind::Anchor).size();
    const double onePass = MsSince(start) / kRounds;
    start = std::chrono::steady_clock::now();
    std::size_t reference = 0;
    for (int r = 0; r < kRounds; ++r)
      for (const char *p : patterns) reference += FindAllMatches(p, page, 5000).size();
    const double viaPatterns = MsSince(start) / kRounds;
    std::printf("%-10d %-12zu %-14.3f %-14.3f (%zu/%zu)\n", anchors, page.size(), onePass, viaPatterns, found,
                reference);
  }

  std::printf("\n%-12s %-22s\n", "frontier", "us per known test + add");
  TFrontier frontier;
  int next = 0;
  // The frontier grows across targets because next keeps counting, so each step adds only the
  // difference, for example 4000 more URLs to go from 1000 to 5000.
  for (const int target : {1000, 5000, 10000, 20000}) {
    while (static_cast<int>(frontier.Count()) < target)
      frontier.AddPending("http://www.example.com/dir/sub/page" + std::to_string(next++) + ".html?x=1");
    constexpr int kTests = 20000;
    const auto start = std::chrono::steady_clock::now();
    std::size_t known = 0;
    for (int i = 0; i < kTests; ++i) {
      // Test URLs step by 7 and carry no "?x=1" query, unlike the added ones, so the printed known
      // count shows what IsKnown matches.
      const std::string url = "http://www.example.com/dir/sub/page" + std::to_string(i * 7) + ".html";
      known += frontier.IsKnown(url);
    }
    // Total milliseconds times 1000, divided by kTests, gives microseconds per test.
    std::printf("%-12d %-22.3f (%zu known)\n", target, MsSince(start) * 1000.0 / kTests, known);
  }
  return 0;
}
