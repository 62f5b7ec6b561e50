// Time of the page-level text helpers on a synthetic page of about 200 KB:
// escape and entity decoding, HTML encoding, CDATA handling and the anchor
// collection that the page scanners run.
#include <chrono>
#include <cstdio>
#include <string>

#include "text/CdataSections.h"
#include "text/EntityDecoding.h"
#include "text/RegexText.h"

namespace {

// Iterations are appended until the page reaches 200,000 bytes, so it ends slightly larger. Every
// iteration adds one paragraph and one anchor, and iterations 0, 50, 100 and so on also add a
// CDATA script.
std::string SyntheticPage() {
  std::string page = "<html><body>\n";
  for (int i = 0; page.size() < 200000; ++i) {
    page += "<p>Caf&eacute; &amp; th&eacute; n&deg;" + std::to_string(i) + " &lt;b&gt; &#233;t&#233; %C3%A9</p>\n";
    page += "<a href=\"page" + std::to_string(i) + ".html?x=%41&amp;y=&#49;\">link " + std::to_string(i) + "</a>\n";
    if (i % 50 == 0) page += "<script><![CDATA[var s = 'it\\'s';]]></script>\n";
  }
  return page + "</body></html>\n";
}

// The result sizes are summed and printed, so every call's result is used. The time shown is the
// average for one round.
template <typename F>
void Measure(const char *name, int rounds, F f) {
  std::size_t checksum = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) checksum += f();
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / rounds;
  std::printf("%-22s %9.3f ms per page  (checksum %zu)\n", name, ms, checksum);
}

}  // namespace

int main() {
  using namespace skimbolt;
  const std::string page = SyntheticPage();
  std::printf("page of %zu bytes\n", page.size());
  Measure("DecodeEscapes", 20, [&] { return DecodeEscapes(page, false).size(); });
  Measure("DecodeLinkText", 20, [&] { return DecodeLinkText(page).size(); });
  Measure("EncodeHtml", 20, [&] { return EncodeHtml(page).size(); });
  Measure("DecodeCdataSections", 20, [&] { return DecodeCdataSections(page).size(); });
  Measure("FindAllMatches anchors", 5, [&] {
    return FindAllMatches("(?i-g)(<a\\s([\\x01-\\x3D]|[\\x3F-\\x7F])+>)", page, 60000).size();
  });
  // A single short link takes far less time than the whole page, so it runs 20,000 rounds to give
  // a measurable average.
  Measure("link decoding", 20000, [&] { return DecodeLinkText("HTTP://Example.COM/a%20b?x=%41&amp;y=&#49;").size(); });
  return 0;
}
