#include "EngineWalk.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "ProcessUsage.h"
#include "analysis/im/ImResults.h"
#include "catalog/MessageCatalog.h"
#include "config/OptionValueText.h"
#include "config/Options.h"
#include "crawl/CrawlDriver.h"
#include "crawl/SiteItem.h"
#include "crawl/SiteList.h"
#include "engine/AnsweringAlerts.h"
#include "engine/Engine.h"

namespace skimbolt::bench {

namespace {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds kSampleInterval{50};

void Set(TOptions &options, const std::string &key, const std::string &text) {
  const TOptionParameter *parameter = options.FindParameter(key);
  if (!parameter) throw std::invalid_argument("unknown option key: " + key);
  auto value = ParseOptionValue(parameter->Kind(), text);
  if (!value) throw std::invalid_argument("bad value for " + key + ": " + text);
  options.SetParameter(parameter->Name, std::move(*value));
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

std::pair<std::string, std::string> SplitAssignment(const std::string &text) {
  const std::size_t equal = text.find('=');
  if (equal == std::string::npos || equal == 0) throw std::invalid_argument("not KEY=VALUE: " + text);
  return {text.substr(0, equal), text.substr(equal + 1)};
}

TWalkResult WalkWithEngine(const TWalkSettings &settings) {
  SetCurrentLanguage(kEnglish);
  // Answers like the command-line program: every warning goes on, Stop is
  // confirmed.
  TAnsweringAlerts alerts;
  TEngineSetup setup;
  setup.Settings = TEngineSettings::Defaults;
  setup.Alerts = &alerts;
  // When a walker had to be given up, the engine leaves its parts alive as
  // it is destroyed.
  auto engine = std::make_unique<TEngine>(std::move(setup));
  TOptions &opts = engine->Options();
  Set(opts, "AgentSpeedFactor", "0");
  Set(opts, "AgentAdaptativeUse", "false");
  Set(opts, "AgentHumanBehaviour", "false");
  Set(opts, "WalkerAllowedMaxPage", "1000000");
  Set(opts, "WalkerDefaultMaxPage", "1000000");
  Set(opts, "WalkerAllowedDepthPage", "1000");
  Set(opts, "WalkerDefaultDepthPage", "1000");
  Set(opts, "WalkerNoEvasion", "true");
  Set(opts, "ThreadsMax", std::to_string(std::max(1, settings.Walkers) + 1));
  for (const auto &[key, value] : settings.Overrides) Set(opts, key, value);

  const TSiteList &sites = engine->Sites();
  TCrawlDriver &driver = engine->Driver();
  TMainThreadDispatcher &loop = engine->Dispatcher();
  engine->AddSites(settings.StartUrls, false);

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

  result.Started = engine->Execute();
  if (result.Started) {
    if (!engine->RunUntilEnded(settings.Timeout)) {
      result.TimedOut = true;
      if (driver.SessionRunning()) engine->Stop();
      engine->RunUntilEnded(60s);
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
  result.Identifiers = engine->ImResults().Count();
  // The busy span: from the first walker seen to the first sample that shows
  // the final page count.
  for (const TWalkSample &sample : result.Samples) {
    if (sample.Pages >= result.PagesScanned) {
      result.BusySeconds = std::max(0.0, sample.Seconds - std::max(0.0, firstWalker));
      break;
    }
  }
  result.EndText = alerts.LastEndText();

  // Walkers free themselves once they have handed their site back; let their
  // threads end before the objects they know go away.
  engine->WaitForWalkerThreads(5s);
  result.AbandonedWalkers = driver.AbandonedWalkers();
  return result;
}

}  // namespace skimbolt::bench
