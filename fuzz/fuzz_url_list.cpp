// The import of a site list: any bytes as a list file, each line sorted, and
// the web addresses offered to the crawl driver as sites. No site may keep an
// address that is not http or https, and an item never holds more than the
// item limit.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "analysis/im/ImResults.h"
#include "analysis/rules/RuleLists.h"
#include "config/Options.h"
#include "crawl/CrawlAlerts.h"
#include "crawl/CrawlDriver.h"
#include "crawl/SessionStatistics.h"
#include "crawl/SiteItem.h"
#include "crawl/SiteList.h"
#include "crawl/SiteWalkerCapabilities.h"
#include "crawl/WebAddress.h"
#include "platform/AsciiText.h"
#include "platform/HeadlessEventLoop.h"
#include "session/UrlList.h"

using namespace skimbolt;

namespace {

class QuietAlerts : public ICrawlAlerts {
 public:
  TAlertAnswer AskExecuteAlert(TExecuteAlert, const TAlertTexts &) override { return {kAlertContinue, false}; }
  void OpenOptionsFor(TExecuteAlert) override {}
  bool ConfirmStop(const TAlertTexts &) override { return true; }
  void ShowUrlError(const TAlertTexts &) override {}
  void ShowEndOfSession(const TAlertTexts &) override {}
};

struct TFuzzProgram {
  TFuzzProgram() {
    options = TOptions::CreateDefaults();
    program.Options = options.get();
    program.RuleLists = &rules;
    program.ImResults = &ims;
    program.Sites = &sites;
    program.Statistics = &statistics;
    program.Dispatcher = &loop;
    driver = std::make_unique<TCrawlDriver>(program, alerts);
    program.SiteAdder = driver.get();
  }
  std::unique_ptr<TOptions> options;
  TRuleLists rules;
  TImResults ims;
  TSiteList sites;
  TSessionStatistics statistics;
  THeadlessEventLoop loop;
  QuietAlerts alerts;
  TProgram program;
  std::unique_ptr<TCrawlDriver> driver;
};

bool IsWebText(std::string_view url) {
  return StartsWithNoCaseAscii(url, "http://") || StartsWithNoCaseAscii(url, "https://");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static TFuzzProgram *fuzz = new TFuzzProgram;
  const std::string_view bytes(reinterpret_cast<const char *>(data), size);
  const auto items = ReadUrlList(bytes);
  if (items.size() > size) __builtin_trap();

  fuzz->sites.Clear();
  const auto capabilities = CreateCapabilities(*fuzz->options);
  for (const TUrlListItem &item : items) {
    if (item.Text.size() > kUrlListMaxItemBytes) __builtin_trap();
    if (item.Kind != TUrlListItemKind::Web) continue;
    if (!IsWebAddress(item.Text)) __builtin_trap();
    fuzz->driver->AddSite(false, false, false, -1, 0, *capabilities, item.Text);
  }
  // The driver's own test, whatever reaches it: only web addresses become
  // sites, kept in their normalised form.
  for (const TUrlListItem &item : items) {
    if (item.Kind == TUrlListItemKind::NotWeb && fuzz->driver->AddSite(false, true, false, -1, 0, *capabilities, item.Text))
      __builtin_trap();
  }
  for (std::size_t i = 0; i < fuzz->sites.Count(); ++i) {
    const TSiteItem &site = fuzz->sites.Item(i);
    if (!IsWebText(site.URL) || site.URL != site.FullURL) __builtin_trap();
  }
  return 0;
}
