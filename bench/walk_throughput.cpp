// Throughput of the crawl engine: a generated loopback web (by default 50
// sites of 400 pages on distinct 127.0.0.x addresses, served by a child
// process) walked by the real driver and walkers with pauses off, as the
// command-line program walks. Prints pages walked, wall time, pages per
// second, processor time per page and peak memory of the walking process.
//
//   bench_walk_throughput [--sites N] [--pages M] [--links K] [--threads T]
//                         [--padding BYTES] [--timeout SECONDS] [--set KEY=VALUE]...
//
// --threads is the number of walkers at once ("ThreadsMax" is set one above
// it: the main thread counts). --set changes any option afterwards, e.g.
// --set AffinityMask=3 to let the walkers use the first processor too.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "BenchArguments.h"
#include "EngineWalk.h"
#include "MachineLoad.h"
#include "ProcessUsage.h"
#include "ServedWeb.h"
#include "platform/ProcessInfo.h"

namespace {

using namespace skimbolt;

struct TArguments {
  std::size_t sites = 50;
  std::size_t pages = 400;
  std::size_t links = 10;
  int threads = 24;
  std::size_t padding = 0;
  long timeout = 900;
  std::vector<std::pair<std::string, std::string>> overrides;
};

[[noreturn]] void Usage() {
  std::fprintf(stderr,
               "usage: bench_walk_throughput [--sites N] [--pages M] [--links K] [--threads T]\n"
               "                             [--padding BYTES] [--timeout SECONDS] [--set KEY=VALUE]...\n");
  std::exit(2);
}

TArguments Parse(int argc, char **argv) {
  TArguments a;
  bench::ReadBenchArguments(
      argc, argv,
      {{"--sites", [&a](const std::string &value) { a.sites = std::stoul(value); }},
       {"--pages", [&a](const std::string &value) { a.pages = std::stoul(value); }},
       {"--links", [&a](const std::string &value) { a.links = std::stoul(value); }},
       {"--threads", [&a](const std::string &value) { a.threads = std::stoi(value); }},
       {"--padding", [&a](const std::string &value) { a.padding = std::stoul(value); }},
       {"--timeout", [&a](const std::string &value) { a.timeout = std::stol(value); }},
       {"--set", [&a](const std::string &value) { a.overrides.push_back(bench::SplitAssignment(value)); }}},
      Usage);
  if (a.sites == 0 || a.sites > 250 || a.pages == 0 || a.threads < 1) Usage();
  return a;
}

}  // namespace

int main(int argc, char **argv) {
  const TArguments args = Parse(argc, argv);
  try {
    std::vector<loopback::SyntheticShape> shapes;
    for (std::size_t i = 0; i < args.sites; ++i) {
      loopback::SyntheticShape shape;
      shape.layout = loopback::SyntheticShape::Layout::Flat;
      shape.pages = args.pages - 1;  // beside the start page
      shape.linksPerPage = args.links;
      shape.paddingBytes = args.padding;
      shape.seed = static_cast<std::uint32_t>(i + 1);
      shapes.push_back(shape);
    }
    // Forked before the walking process starts any thread.
    bench::TServedWeb web(shapes);
    std::size_t expected = 0;
    bench::TWalkSettings settings;
    for (const auto &site : web.Sites()) {
      settings.StartUrls.push_back(site.StartUrl);
      expected += site.Pages;
    }
    settings.Walkers = args.threads;
    settings.Overrides = args.overrides;
    settings.Timeout = std::chrono::seconds(args.timeout);

    std::printf("loopback web: %zu sites x %zu pages, %zu links per page, %zu padding bytes (served by a child process)\n",
                args.sites, args.pages, args.links, args.padding);
    std::printf("machine: %d processors, load average %s; walkers at once: %d (ThreadsMax %d)\n",
                OnlineProcessorCount(), bench::LoadAverageText().c_str(), args.threads, args.threads + 1);
    for (const auto &[key, value] : args.overrides) std::printf("option %s = %s\n", key.c_str(), value.c_str());
    std::fflush(stdout);

    const bench::TWalkResult walk = bench::WalkWithEngine(settings);
    const bench::TServerReport server = web.Stop();
    const bench::TProcessUsage usage = bench::CurrentProcessUsage();
    if (!walk.Started) {
      std::fprintf(stderr, "the walk did not start\n");
      return 1;
    }
    const double pages = static_cast<double>(walk.PagesScanned);
    std::printf("pages walked        %ld of %zu (sites ended normally: %zu of %zu)%s\n", walk.PagesScanned, expected,
                walk.SitesTerminated, walk.Sites, walk.TimedOut ? "  [stopped at the time-out]" : "");
    std::printf("wall time           %.2f s session (Execute to end), %.2f s busy (first walker to last page)\n",
                walk.WallSeconds, walk.BusySeconds);
    if (walk.BusySeconds > 0)
      std::printf("pages per second    %.0f over the session, %.0f over the busy span\n",
                  walk.WallSeconds > 0 ? pages / walk.WallSeconds : 0.0, pages / walk.BusySeconds);
    else
      std::printf("pages per second    %.0f over the session (no sample inside the busy span)\n",
                  walk.WallSeconds > 0 ? pages / walk.WallSeconds : 0.0);
    std::printf("CPU time per page   %.3f ms (walking process: %.2f s user+system, every thread)\n",
                pages > 0 ? walk.CpuSeconds * 1000.0 / pages : 0.0, walk.CpuSeconds);
    std::printf("peak RSS            %.1f MB (walking process)\n", static_cast<double>(usage.PeakRssKb) / 1024.0);
    std::printf("walkers at once     %d at most\n", walk.PeakWalkers);
    std::printf("server process      %zu GET + %zu HEAD, %.2f s CPU, peak RSS %.1f MB%s\n", server.Gets, server.Heads,
                server.CpuSeconds, static_cast<double>(server.PeakRssKb) / 1024.0, server.Ok ? "" : " [no report]");
    std::printf("load average after  %s\n", bench::LoadAverageText().c_str());
    if (walk.AbandonedWalkers > 0) std::printf("walkers abandoned   %zu\n", walk.AbandonedWalkers);
    return walk.TimedOut ? 1 : 0;
  } catch (const std::exception &e) {
    std::fprintf(stderr, "bench_walk_throughput: %s\n", e.what());
    return 1;
  }
}
