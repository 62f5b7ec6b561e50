// URL parsing and link resolution: the first line is the base URL, the rest
// the link found on its page.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/rules/DefaultRuleLists.h"
#include "analysis/rules/RuleLists.h"
#include "crawl/TURI.h"
#include "platform/RegExpr.h"
#include "platform/UriParser.h"

using namespace skimbolt;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static TRuleLists *rules = [] {
    auto *lists = new TRuleLists;
    BuildDefaultRuleLists(*lists);
    return lists;
  }();
  const std::string_view input(reinterpret_cast<const char *>(data), size);
  const std::size_t line = input.find('\n');
  const std::string_view baseText = input.substr(0, line);
  const std::string_view link = line == std::string_view::npos ? std::string_view() : input.substr(line + 1);

  const TURI base{baseText};
  (void)base.GetFullURL();
  (void)base.GetSiteURL();
  (void)base.GetPageURL();
  try {
    const TURI resolved = TURI::CreateResolved(link, true, base, rules->RedirectFinder.RE, rules->RedirectCleaner.RE);
    (void)resolved.GetFullURL();
    (void)resolved.IsValid();
  } catch (const ERegExpr &) {
    // A search over the engine's limits: the walker logs it for the page.
  }
  return 0;
}
