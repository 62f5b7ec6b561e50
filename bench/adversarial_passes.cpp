// Processor time of the passes over one page on adversarial pages, each at
// two sizes eight times apart: a pass in linear time shows a ratio near 8, a
// quadratic one near 64. Pages: many small CDATA sections (removed and
// decoded), one tag holding thousands of tags of its kind, one tag repeating
// a value keyword whose values run to its end, and a tag full of NUL and
// accented bytes.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>

#include "analysis/page/AttributeValueReader.h"
#include "analysis/page/TagScan.h"
#include "text/CdataSections.h"

namespace {

using namespace skimbolt;

std::string Repeat(const std::string &piece, std::size_t count, const std::string &head = {},
                   const std::string &tail = {}) {
  std::string text = head;
  text.reserve(head.size() + piece.size() * count + tail.size());
  for (std::size_t i = 0; i < count; ++i) text += piece;
  return text + tail;
}

template <typename F>
double CpuMs(F work) {
  double best = 1e300;
  for (int run = 0; run < 3; ++run) {
    const std::clock_t start = std::clock();
    work();
    best = std::min(best, 1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC);
  }
  return best;
}

std::size_t ReadValues(const std::string &tag) {
  TAttributeValueReader reader("href=", tag);
  std::string value;
  std::size_t count = 0;
  while (reader.Next(value)) ++count;
  return count;
}

template <typename Make, typename Pass>
void Row(const char *name, std::size_t small, Make make, Pass pass) {
  const std::string a = make(small), b = make(8 * small);
  const double ta = CpuMs([&] { pass(a); }), tb = CpuMs([&] { pass(b); });
  std::printf("%-30s %9zu B %9.2f ms | %9zu B %9.2f ms | ratio %5.1f\n", name, a.size(), ta, b.size(), tb,
              tb / std::max(ta, 0.01));
}

}  // namespace

int main() {
  std::printf("%-30s %12s %12s | %12s %12s |\n", "pass", "small page", "time", "8x page", "time");
  const auto cdata = [](std::size_t n) { return Repeat("<![CDATA[x]]>", n, "<html>", "</html>"); };
  Row("CDATA removal", 100000, cdata, [](const std::string &t) { return RemoveCdataSections(t).size(); });
  Row("CDATA decoding", 100000, cdata, [](const std::string &t) { return DecodeCdataSections(t).size(); });
  const auto nested = [](std::size_t n) { return Repeat("<a x", n, "", ">"); };
  Row("tag scan, nested tags", 50000, nested, [](const std::string &t) { return ScanTags(t).Tags[0].size(); });
  const auto keyword = [](std::size_t n) { return Repeat("href=x", n, "<a ", ">"); };
  Row("attribute values, one tag", 50000, keyword, ReadValues);
  const auto bytes = [](std::size_t n) {
    return Repeat(std::string("<a href=\"/caf\xC3\xA9\">") + '\0' + "\xFF<p>", n);
  };
  Row("tag scan, NUL and high bytes", 50000, bytes, [](const std::string &t) { return ScanTags(t).Tags[0].size(); });
  return 0;
}
