#include "EngineWalk.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "ProcessUsage.h"
#include "analysis/im/ImResults.h"
#include "analysis/rules/DefaultRuleLists.h"
#include "analysis/rules/RuleLists.h"
#include "catalog/MessageCatalog.h"
#include "config/OptionValueText.h"
#include "config/Options.h"
#include "crawl/CrawlAlerts.h"
#include "crawl/CrawlDriver.h"
#include "crawl/Program.h"
#include "crawl/SessionStatistics.h"
#include "crawl/SiteItem.h"
#include "crawl/SiteList.h"
#include "crawl/SiteWalkerCapabilities.h"
#include "crawl/SiteWalkerLauncher.h"
#include "platform/HeadlessEventLoop.h"
#include "platform/ProcessInfo.h"

namespace skimbolt::bench {

namespace {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds kSampleInterval{50};

// Answers like the command-line program: every warning goes on, Stop is confirmed.
class TQuietAlerts final : public ICrawlAlerts {
 public:
  TAlertAnswer AskExecuteAlert(TExecuteAlert, const TAlertTexts &) override { return {kAlertContinue, false}; }
  void OpenOptionsFor(TExecuteAlert) override {}
  bool ConfirmStop(const TAlertTexts &) override { return true; }
  void ShowUrlError(const TAlertTexts &texts) override { urlErrors.push_back(texts.Content); }
  void ShowEndOfSession(const TAlertTexts &texts) override { endText = texts.Content; }
  std::vector<std::string> urlErrors;
  std::string endText;
};

void Set(TOptions &options, const std::string &key, const std::string &text) {
  const TOptionParameter *parameter = options.FindParameter(key);
  if (!parameter) throw std::invalid_argument("unknown option key: " + key);
  auto value = ParseOptionValue(parameter->Kind(), text);
  if (!value) throw std::invalid_argument("bad value for " + key + ": " + text);
  options.SetParameter(parameter->Name, std::move(*value));
}

struct TEngine {
  std::unique_ptr<TOptions> options;
  TRuleLists rules;
  THeadlessEventLoop loop;
  TImResults ims;
  TSiteList sites;
  TSessionStatistics statistics;
  TQuietAlerts alerts;
  TProgram program;
  std::unique_ptr<TCrawlDriver> driver;  // first to go
};

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

bool SplitAssignment(const std::string &text, std::pair<std::string, std::string> &assignment) {
  const std::size_t equal = text.find('=');
  if (equal == std::string::npos || equal == 0) return false;
  assignment = {text.substr(0, equal), text.substr(equal + 1)};
  return true;
}

TWalkResult WalkWithEngine(const TWalkSettings &settings) {
  SetCurrentLanguage(kEnglish);
  std::unique_ptr<TOptions> options = TOptions::CreateDefaults();
  Set(*options, "AgentSpeedFactor", "0");
  Set(*options, "AgentAdaptativeUse", "false");
  Set(*options, "AgentHumanBehaviour", "false");
  Set(*options, "WalkerAllowedMaxPage", "1000000");
  Set(*options, "WalkerDefaultMaxPage", "1000000");
  Set(*options, "WalkerAllowedDepthPage", "1000");
  Set(*options, "WalkerDefaultDepthPage", "1000");
  Set(*options, "WalkerNoEvasion", "true");
  Set(*options, "ThreadsMax", std::to_string(std::max(1, settings.Walkers) + 1));
  for (const auto &[key, value] : settings.Overrides) Set(*options, key, value);

  // Everything the walkers may reach lives in one block, so that it can be
  // left alive when a walker had to be given up (see the end).
  auto engine = std::make_unique<TEngine>();
  engine->options = std::move(options);
  TOptions &opts = *engine->options;
  BuildDefaultRuleLists(engine->rules);
  TSiteList &sites = engine->sites;
  TProgram &program = engine->program;
  program.Options = &opts;
  program.RuleLists = &engine->rules;
  program.ImResults = &engine->ims;
  program.Sites = &sites;
  program.Statistics = &engine->statistics;
  program.Dispatcher = &engine->loop;
  engine->driver = std::make_unique<TCrawlDriver>(program, engine->alerts);
  TCrawlDriver &driver = *engine->driver;
  THeadlessEventLoop &loop = engine->loop;
  program.SiteAdder = &driver;
  driver.SetWalkerLauncher(MakeSiteWalkerLauncher(program));

  const auto capabilities = CreateCapabilities(opts);
  for (const std::string &url : settings.StartUrls) driver.AddSite(false, false, false, -1, 0, *capabilities, url);

  TWalkResult result;
  result.Sites = sites.Count();
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = CurrentProcessUsage().CpuSeconds;
  // Progress is sampled on the main thread (where the site items live) every
  // 50 ms, finer than the driver's 250 ms ticks.
  double firstWalker = -1;
  const auto sampler = loop.StartTimer(kSampleInterval, [&] {
    TWalkSample sample;
    sample.Seconds = SecondsSince(start);
    sample.CpuSeconds = CurrentProcessUsage().CpuSeconds - cpuStart;
    int walking = 0;
    for (std::size_t i = 0; i < sites.Count(); ++i) {
      const TSiteItem &item = sites.Item(i);
      sample.Pages += std::max<std::int32_t>(0, item.PagesScanned);
      walking += item.Walker ? 1 : 0;
    }
    if (firstWalker < 0 && (walking > 0 || sample.Pages > 0)) firstWalker = sample.Seconds;
    result.PeakWalkers = std::max(result.PeakWalkers, walking);
    result.Samples.push_back(sample);
  });

  result.Started = driver.ExecuteExecute();
  if (result.Started) {
    const auto ended = [&] { return driver.SessionFinished() && !driver.SessionStopping(); };
    if (!loop.RunUntil(ended, settings.Timeout)) {
      result.TimedOut = true;
      if (driver.SessionRunning()) driver.StopExecute();
      loop.RunUntil(ended, 60s);
    }
  }
  result.WallSeconds = SecondsSince(start);
  result.CpuSeconds = CurrentProcessUsage().CpuSeconds - cpuStart;
  loop.StopTimer(sampler);

  for (std::size_t i = 0; i < sites.Count(); ++i) {
    const TSiteItem &item = sites.Item(i);
    result.PagesScanned += std::max<std::int32_t>(0, item.PagesScanned);
    result.PagesAdded += std::max<std::int32_t>(0, item.PagesAdded);
    result.SitesTerminated += item.State == ssTerminated ? 1 : 0;
  }
  result.Identifiers = engine->ims.Count();
  // The busy span: from the first walker seen to the first sample that shows
  // the final page count.
  for (const TWalkSample &sample : result.Samples) {
    if (sample.Pages >= result.PagesScanned) {
      result.BusySeconds = std::max(0.0, sample.Seconds - std::max(0.0, firstWalker));
      break;
    }
  }
  result.EndText = engine->alerts.endText;

  // Walkers free themselves once they have handed their site back; let their
  // threads end before the objects they know go away.
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (driver.AbandonedWalkers() == 0 && ProcessThreadCount() > 1 && std::chrono::steady_clock::now() < deadline)
    loop.RunUntil([] { return false; }, 20ms);
  result.AbandonedWalkers = driver.AbandonedWalkers();
  if (result.AbandonedWalkers > 0) {
    // A given-up thread may still run inside its fetch: nothing it knows may
    // be torn down, so the engine is left alive.
    static_cast<void>(engine.release());
  }
  return result;
}

}  // namespace skimbolt::bench
