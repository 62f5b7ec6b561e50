// Cost of a large session, without any network:
//
// (1) memory of a session of N queued sites (default 10,000), added through
//     the crawl driver's add-site operation as a walker offers them (each
//     with its own copy of the walking options), and the time of one more
//     add-site call as the session grows (it looks the site up first);
// (2) a walk's collection of M identifiers (default 100,000): messenger links
//     queued, checked, cleaned and recorded as a walker does, a quarter of
//     them found again on later pages; processor time per identifier over
//     each tenth of the run, and memory.
//
// Memory is the resident set (VmRSS of /proc/self/status) before and after;
// processor time is the thread's own.
//
//   bench_session_scale [--sites N] [--identifiers M]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ProcessUsage.h"
#include "analysis/im/ImCollectionHost.h"
#include "analysis/im/ImCollector.h"
#include "analysis/im/ImNetwork.h"
#include "analysis/im/ImResults.h"
#include "analysis/rules/RuleLists.h"
#include "catalog/MessageCatalog.h"
#include "config/Options.h"
#include "crawl/CrawlDriver.h"
#include "crawl/SiteList.h"
#include "crawl/SiteWalkerCapabilities.h"
#include "engine/Engine.h"

namespace {

using namespace skimbolt;
using bench::ThreadCpuSeconds;

long ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}


void QueuedSites(int count) {
  // The engine with its default options and rule lists, no settings file.
  TEngineSetup setup;
  setup.Settings = TEngineSettings::Defaults;
  TEngine engine(std::move(setup));
  const TSiteList &sites = engine.Sites();
  TCrawlDriver &driver = engine.Driver();
  const auto capabilities = CreateCapabilities(engine.Options());

  const long before = ResidentKb();
  std::printf("(1) session of %d queued sites\n\n", count);
  std::printf("| Sites so far | us per add-site call (last tenth) |\n|---|---|\n");
  const int tenth = std::max(1, count / 10);
  double mark = ThreadCpuSeconds();
  for (int i = 0; i < count; ++i) {
    const std::string url = "http://www.site" + std::to_string(i) + ".example.org/start/page" +
                            std::to_string(i % 97) + ".html";
    driver.AddSite(false, false, false, -1, 1, *capabilities, url);
    if ((i + 1) % tenth == 0) {
      const double now = ThreadCpuSeconds();
      std::printf("| %d | %.2f |\n", i + 1, 1e6 * (now - mark) / tenth);
      mark = now;
    }
  }
  const long after = ResidentKb();
  std::printf("\nSites: %zu; resident memory %.1f MB before, %.1f MB after: %.0f bytes per site\n\n",
              sites.Count(), before / 1024.0, after / 1024.0,
              1024.0 * static_cast<double>(after - before) / std::max<std::size_t>(1, sites.Count()));
}

// A walker as the collection sees it, recording straight into the results.
class TRecordingHost final : public IImCollectionHost, private IRuleFailureSink {
 public:
  TManagedRegEx Inclusion, Exclusion;
  TImResults Results;
  std::string Url;
  bool ImStopRequested() const override { return false; }
  TImCollectionSettings ImSettings() const override { return {}; }
  const TManagedRegEx &ImInclusionList() const override { return Inclusion; }
  const TManagedRegEx &ImExclusionList() const override { return Exclusion; }
  std::string ImCurrentUrl() const override { return Url; }
  void ImAddItemsFound(std::int32_t) override {}
  void ImAddItemsRejected(std::int32_t) override {}
  void ImLogDetail(const std::string &) override {}
  IRuleFailureSink &ImRuleFailures() override { return *this; }
  void RuleFailed(const TRuleFailure &) override {}
  bool ImRecordOnMainThread(const std::string &identifier, const std::string &pageUrl, TImNetwork network) override {
    return Results.RecordIm(identifier, pageUrl, network);
  }
};

void ManyIdentifiers(int count) {
  TRecordingHost host;
  TImCollector collector(host);
  const long before = ResidentKb();
  std::printf("(2) a walk that records %d identifiers (one link in four a repeat)\n\n", count);
  std::printf("| Links so far | Rows | us per link (last tenth) |\n|---|---|---|\n");
  const int tenth = std::max(1, count / 10);
  const int perPage = 10;
  double mark = ThreadCpuSeconds();
  for (int i = 0; i < count; i += perPage) {
    host.Url = "http://www.site" + std::to_string(i / 4000) + ".example.org/p" + std::to_string(i) + ".html";
    collector.ClearPending();
    for (int k = i; k < i + perPage && k < count; ++k) {
      // every fourth link names an identifier seen 1000 links earlier
      const int id = (k % 4 == 3 && k >= 1000) ? k - 1000 : k;
      switch (id % 4) {
        case 0: collector.QueueImLink("xmpp:user" + std::to_string(id) + "@jabber.example.org", kImNetworkXmpp); break;
        case 1: collector.QueueImLink("skype:echo." + std::to_string(id) + "?call", kImNetworkSkype); break;
        case 2: collector.QueueImLink("icq:" + std::to_string(100000 + id), kImNetworkIcq); break;
        default:
          collector.QueueImLink("msnim:chat?contact=u" + std::to_string(id) + "%40live.com", kImNetworkMsn);
      }
    }
    collector.CollectPendingIms();
    const int done = std::min(i + perPage, count);
    if (done % tenth == 0) {
      const double now = ThreadCpuSeconds();
      std::printf("| %d | %zu | %.2f |\n", done, host.Results.Count(), 1e6 * (now - mark) / tenth);
      mark = now;
    }
  }
  const long after = ResidentKb();
  std::printf("\nRows: %zu; resident memory %.1f MB before, %.1f MB after\n", host.Results.Count(), before / 1024.0,
              after / 1024.0);
}

}  // namespace

int main(int argc, char **argv) {
  int sites = 10000, identifiers = 100000;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--sites") sites = std::atoi(argv[i + 1]);
    else if (flag == "--identifiers") identifiers = std::atoi(argv[i + 1]);
    else {
      std::fprintf(stderr, "usage: bench_session_scale [--sites N] [--identifiers M]\n");
      return 2;
    }
  }
  SetCurrentLanguage(kEnglish);
  QueuedSites(sites);
  ManyIdentifiers(identifiers);
  return 0;
}
