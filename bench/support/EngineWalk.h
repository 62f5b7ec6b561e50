#pragma once
// One walk with the real engine, built by the engine assembly
// (engine/Engine.h) as the command-line program builds it, with its settings
// in memory: options store, rule lists, identifier results, site list, crawl
// driver with the launcher of real site walkers, headless event loop; the
// start URLs are added with the global walking options, Execute runs, and the
// loop runs until the session has ended. No log sink (the program's default
// without --log); "LoggingVerbose" stays at its default.
//
// Settings made for measuring (each can be overridden with Overrides):
// no pause between pages ("AgentSpeedFactor" 0, "AgentAdaptativeUse" and
// "AgentHumanBehaviour" off), page limits high enough for every page of a
// site to be walked, "WalkerNoEvasion" on (a benchmark site never leaves
// itself), and "ThreadsMax" = walkers + 1 (the main thread counts).

#include <chrono>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace skimbolt::bench {

struct TWalkSettings {
  std::vector<std::string> StartUrls;
  int Walkers = 24;  // walkers at once
  // KEY=VALUE option settings applied last, as "--set" does.
  std::vector<std::pair<std::string, std::string>> Overrides;
  std::chrono::seconds Timeout{900};  // the walk is stopped after this
};

// Progress of the walk, sampled every 50 ms.
struct TWalkSample {
  double Seconds = 0;     // since Execute
  double CpuSeconds = 0;  // of the process since Execute
  long Pages = 0;         // pages scanned so far, over all sites
};

struct TWalkResult {
  bool Started = false;
  bool TimedOut = false;
  std::size_t Sites = 0;
  std::size_t SitesTerminated = 0;  // ended in the normal final state
  long PagesScanned = 0;
  long PagesAdded = 0;
  std::size_t Identifiers = 0;  // rows of the identifier results
  double WallSeconds = 0;       // Execute to the end of the session
  double CpuSeconds = 0;        // process time over the same span
  // From the first walker seen running to the last page scanned (50 ms
  // samples): the session time without the driver's start and end ticks.
  double BusySeconds = 0;
  int PeakWalkers = 0;          // most sites with a walker at one sample
  std::size_t AbandonedWalkers = 0;  // walkers given up by Stop (their engine is left alive)
  std::vector<TWalkSample> Samples;
  std::string EndText;  // the end-of-session text
};

// Throws std::invalid_argument for an unknown option key or a bad value in
// Overrides.
TWalkResult WalkWithEngine(const TWalkSettings &settings);

// "KEY=VALUE" split in two, as "--set" gives it; throws std::invalid_argument
// when there is no "=" or no key.
std::pair<std::string, std::string> SplitAssignment(const std::string &text);

}  // namespace skimbolt::bench
