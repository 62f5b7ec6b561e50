// Time to resolve page links with the scripted-links finder on, the way the
// walker does for every link of every page.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "crawl/TURI.h"

int main() {
  using skimbolt::TURI;
  // The finders match links carried in url=, link=, lnk=, uri= or redir= parameters. The cleaners
  // match the parameter prefix together with any ?, & or &amp; before it.
  const std::vector<std::string> finders = {
      R"((?ig)((url|link|lnk|uri)=(http://|https://|[a-zA-Z\d])[\w\-\./]+))",
      R"((?ig)(redir=(http://|https://|[a-zA-Z\d])[\w\-\./]+))"};
  const std::vector<std::string> cleaners = {R"((?ig)((\?|\&|\&amp;)*(url|link|lnk|uri)=))",
                                             R"((?ig)((\?|\&|\&amp;)*redir=))"};
  const std::vector<std::string> links = {
      "other.html", "../up/page.html?id=42&sort=asc", "/root/x.php?a=1", "http://www.example.org/a/b/c.html",
      "go.php?url=http://elsewhere.net/path/x.html", "https://secure.example.com/login?next=/home", "#top",
      "?page=3"};
  // Relative links such as "../up/page.html" and "#top" are resolved against this page.
  const TURI base("http://www.example.com/dir/sub/page.html");
  constexpr int kRounds = 200000;
  std::size_t checksum = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kRounds; ++i) {
    for (const std::string &link : links) {
      const TURI uri = TURI::CreateResolved(link, true, base, finders, cleaners);
      // The lengths and SameSite flags are added up and printed, so the result of every resolution
      // is used.
      checksum += uri.GetFullURL().size() + static_cast<std::size_t>(uri.SameSite);
    }
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;
  // Each link is timed on its own: the total is divided by 200,000 rounds times 8 links, which is
  // 1,600,000 resolutions.
  const double ns = std::chrono::duration<double, std::nano>(elapsed).count() /
                    (static_cast<double>(kRounds) * static_cast<double>(links.size()));
  std::printf("CreateResolved + GetFullURL: %.0f ns per link (checksum %zu)\n", ns, checksum);
  return 0;
}
