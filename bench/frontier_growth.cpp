// How the cost per page of one site's walk grows with the size of its
// frontier, for one site of 1,000 to 20,000 pages:
//  1. the frontier alone (TFrontier): the walk's pattern of take-next, then a
//     known test and, for an unknown URL, an add for each link of the page;
//     beside it (up to --reference-max pages), a plain list of entries
//     ("0"/"1", the 0xB5 separator, the URL) scanned linearly for the next
//     page and searched as substrings for the known test, to show what the
//     indexed frontier saves;
//  2. a real walk of one generated loopback site of that size by one walker
//     of the engine (pauses off), served by a child process; pages per
//     second over the busy span (first walker to last page), processor time
//     per page over the whole walk and over its first and last fifth.
//
//   bench_frontier_growth [--sizes 1000,2000,5000,10000,20000] [--links K]
//                         [--reference-max N] [--no-walk] [--set KEY=VALUE]...
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "BenchArguments.h"
#include "EngineWalk.h"
#include "MachineLoad.h"
#include "ProcessUsage.h"
#include "ServedWeb.h"
#include "crawl/Frontier.h"

namespace {

using namespace skimbolt;

struct TArguments {
  std::vector<std::size_t> sizes = {1000, 2000, 5000, 10000, 20000};
  std::size_t links = 10;
  std::size_t referenceMax = 20000;
  bool walk = true;
  std::vector<std::pair<std::string, std::string>> overrides;
};

[[noreturn]] void Usage() {
  std::fprintf(stderr,
               "usage: bench_frontier_growth [--sizes N,N,...] [--links K] [--reference-max N] [--no-walk]\n"
               "                             [--set KEY=VALUE]...\n");
  std::exit(2);
}

TArguments Parse(int argc, char **argv) {
  TArguments a;
  bench::ReadBenchArguments(
      argc, argv,
      {{"--sizes",
        [&a](const std::string &value) {
          a.sizes.clear();
          std::stringstream list(value);
          for (std::string item; std::getline(list, item, ',');) a.sizes.push_back(std::stoul(item));
        }},
       {"--links", [&a](const std::string &value) { a.links = std::stoul(value); }},
       {"--reference-max", [&a](const std::string &value) { a.referenceMax = std::stoul(value); }},
       {"--set", [&a](const std::string &value) { a.overrides.push_back(bench::SplitAssignment(value)); }},
       {"--no-walk", [&a](const std::string &) { a.walk = false; }, false}},
      Usage);
  if (a.sizes.empty() || a.links == 0) Usage();
  for (const std::size_t size : a.sizes)
    if (size < 2 || size > 90000) Usage();
  return a;
}

// The links of a site of `size` pages shaped like the generated flat sites:
// page 0 (the start page) opens the first pages, every other page opens the
// next one and pseudo-random others.
std::vector<std::vector<std::size_t>> LinkGraph(std::size_t size, std::size_t links) {
  std::mt19937 random(1);
  std::vector<std::vector<std::size_t>> graph(size);
  for (std::size_t id = 1; id <= std::min(links, size - 1); ++id) graph[0].push_back(id);
  for (std::size_t id = 1; id < size; ++id) {
    graph[id].push_back(id % (size - 1) + 1);
    while (graph[id].size() < links) graph[id].push_back(1 + random() % (size - 1));
  }
  return graph;
}

std::vector<std::string> PageUrls(std::size_t size) {
  std::vector<std::string> urls;
  urls.push_back("http://127.0.0.2:41234/");
  for (std::size_t id = 1; id < size; ++id) urls.push_back("http://127.0.0.2:41234/p" + std::to_string(id) + ".html");
  return urls;
}

// The entry list as a plain list: "0" or "1", the separator, the URL.
class TPlainEntryList {
 public:
  bool IsKnown(const std::string &url) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const std::string &e) { return e.find(url) != std::string::npos; });
  }
  void AddPending(const std::string &url) { entries_.push_back(std::string("0").append(kFrontierSeparator) + url); }
  bool TakeNext(std::string &url) {
    const std::string pending = std::string("0").append(kFrontierSeparator);
    const auto it = std::find_if(entries_.begin(), entries_.end(),
                                 [&](const std::string &e) { return e.compare(0, pending.size(), pending) == 0; });
    if (it == entries_.end()) return false;
    url = it->substr(pending.size());
    entries_.erase(it);
    entries_.push_back(std::string("1").append(kFrontierSeparator) + url);
    return true;
  }

 private:
  std::vector<std::string> entries_;
};

struct TFrontierFigures {
  std::size_t pages = 0;
  std::size_t tests = 0;
  double seconds = 0;  // processor time of the thread
};

// Walks the graph with a frontier offering AddPending, IsKnown and a take
// operation; the taken pages come out in the order they were added.
template <typename TTake, typename TKnown, typename TAdd>
TFrontierFigures SimulateWalk(const std::vector<std::vector<std::size_t>> &graph, const std::vector<std::string> &urls,
                              TTake take, TKnown known, TAdd add) {
  TFrontierFigures figures;
  std::deque<std::size_t> order;  // page ids in the frontier's order
  const double start = bench::ThreadCpuSeconds();
  add(urls[0]);
  order.push_back(0);
  while (take()) {
    const std::size_t page = order.front();
    order.pop_front();
    ++figures.pages;
    for (const std::size_t target : graph[page]) {
      ++figures.tests;
      if (!known(urls[target])) {
        add(urls[target]);
        order.push_back(target);
      }
    }
  }
  figures.seconds = bench::ThreadCpuSeconds() - start;
  return figures;
}

void FrontierAlone(const TArguments &args) {
  std::printf("1. frontier alone: take + %zu known tests (+ add when unknown) per page; processor time\n",
              args.links);
  std::printf("%8s %8s %14s %16s %16s\n", "pages", "tests", "us per page", "ns per test", "plain list us/p");
  for (const std::size_t size : args.sizes) {
    const auto graph = LinkGraph(size, args.links);
    const auto urls = PageUrls(size);
    TFrontier frontier;
    const TFrontierFigures indexed = SimulateWalk(
        graph, urls, [&] { return frontier.TakeNext().has_value(); },
        [&](const std::string &url) { return frontier.IsKnown(url); },
        [&](const std::string &url) { frontier.AddPending(url); });
    std::string plainText = "-";
    if (size <= args.referenceMax) {
      TPlainEntryList plain;
      std::string taken;
      const TFrontierFigures reference = SimulateWalk(
          graph, urls, [&] { return plain.TakeNext(taken); },
          [&](const std::string &url) { return plain.IsKnown(url); },
          [&](const std::string &url) { plain.AddPending(url); });
      char buffer[32];
      std::snprintf(buffer, sizeof buffer, "%.1f", reference.seconds * 1e6 / static_cast<double>(reference.pages));
      plainText = buffer;
    }
    const double pages = static_cast<double>(indexed.pages);
    std::printf("%8zu %8zu %14.2f %16.1f %16s\n", indexed.pages, indexed.tests, indexed.seconds * 1e6 / pages,
                indexed.seconds * 1e9 / static_cast<double>(indexed.tests), plainText.c_str());
    std::fflush(stdout);
  }
}

// Processor time per page between two fractions of the walk's pages.
double CpuPerPageBetween(const bench::TWalkResult &walk, double from, double to) {
  const auto total = static_cast<double>(walk.PagesScanned);
  const bench::TWalkSample *first = nullptr;
  const bench::TWalkSample *last = nullptr;
  for (const auto &sample : walk.Samples) {
    const double at = static_cast<double>(sample.Pages) / total;
    if (!first && at >= from) first = &sample;
    if (at <= to) last = &sample;
  }
  if (!first || !last || last->Pages <= first->Pages) return -1;
  return (last->CpuSeconds - first->CpuSeconds) * 1000.0 / static_cast<double>(last->Pages - first->Pages);
}

int RealWalks(const TArguments &args) {
  std::vector<loopback::SyntheticShape> shapes;
  for (const std::size_t size : args.sizes) {
    loopback::SyntheticShape shape;
    shape.layout = loopback::SyntheticShape::Layout::Flat;
    shape.pages = size - 1;
    shape.linksPerPage = args.links;
    shapes.push_back(shape);
  }
  bench::TServedWeb web(shapes);
  std::printf("\n2. real walk of one loopback site by one walker (%zu links per page, pauses off); load average %s\n",
              args.links, bench::LoadAverageText().c_str());
  std::printf("%8s %8s %10s %10s %10s %14s %26s\n", "pages", "walked", "session s", "busy s", "pages/s",
              "CPU ms/page", "CPU ms/page 1st/last 5th");
  std::fflush(stdout);
  int code = 0;
  for (const auto &site : web.Sites()) {
    bench::TWalkSettings settings;
    settings.StartUrls = {site.StartUrl};
    settings.Walkers = 1;
    settings.Overrides = args.overrides;
    const bench::TWalkResult walk = bench::WalkWithEngine(settings);
    const double pages = static_cast<double>(walk.PagesScanned);
    const double first = CpuPerPageBetween(walk, 0.0, 0.2);
    const double last = CpuPerPageBetween(walk, 0.8, 1.0);
    char fifths[64] = "-";
    if (first >= 0 && last >= 0) std::snprintf(fifths, sizeof fifths, "%.3f / %.3f", first, last);
    char rate[32] = "-";  // no sample inside the busy span
    if (walk.BusySeconds > 0) std::snprintf(rate, sizeof rate, "%.0f", pages / walk.BusySeconds);
    std::printf("%8zu %8ld %10.2f %10.2f %10s %14.3f %26s%s\n", site.Pages, walk.PagesScanned, walk.WallSeconds,
                walk.BusySeconds, rate,
                pages > 0 ? walk.CpuSeconds * 1000.0 / pages : 0.0, fifths,
                walk.TimedOut ? "  [stopped at the time-out]" : "");
    std::fflush(stdout);
    if (walk.TimedOut || !walk.Started) code = 1;
  }
  const bench::TServerReport server = web.Stop();
  std::printf("server process: %zu GET + %zu HEAD, %.2f s CPU; load average %s\n", server.Gets, server.Heads,
              server.CpuSeconds, bench::LoadAverageText().c_str());
  return code;
}

}  // namespace

int main(int argc, char **argv) {
  const TArguments args = Parse(argc, argv);
  try {
    // The server process is forked before any thread starts, so the walks
    // come first in the code path that creates threads; the frontier part
    // runs no thread and may go first.
    FrontierAlone(args);
    return args.walk ? RealWalks(args) : 0;
  } catch (const std::exception &e) {
    std::fprintf(stderr, "bench_frontier_growth: %s\n", e.what());
    return 1;
  }
}
