// How long the desktop program's main thread is blocked while 25 walkers
// walk a loopback web: the real main window (offscreen unless a display is
// chosen) walks 25 synthetic sites at once with live site rows, IM rows,
// statistics and log lines, while a 2 ms timer on the main thread records
// the gaps between its ticks. The longest gap beyond the interval is the
// longest stall; the window must stay under 50 ms.
//
//   bench_gui_stall [pages per site, default 120]

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "adapters/GuiEngine.h"
#include "analysis/im/ImResults.h"
#include "config/Options.h"
#include "crawl/CrawlDriver.h"
#include "crawl/SiteList.h"
#include "DesktopBench.h"
#include "engine/Engine.h"
#include "language/GuiText.h"
#include "LoopbackWeb.h"
#include "MessengerWeb.h"
#include "window/ActionTable.h"
#include "window/MainWindow.h"

using namespace skimbolt;
using namespace skimbolt::gui;

int main(int argc, char **argv) {
  bench::PrepareDesktopQt();
  QApplication app(argc, argv);
  const std::size_t pagesPerSite = argc > 1 ? static_cast<std::size_t>(std::atol(argv[1])) : 120;
  constexpr int kSites = 25;

  loopback::LoopbackWeb web;
  const std::size_t pages = bench::AddMessengerSites(web, kSites, static_cast<int>(pagesPerSite));

  QTemporaryDir folder;
  auto engine = std::make_unique<TGuiEngine>(folder.path().toStdString());
  TOptions &o = engine->Options();
  o.SetParameter("AlertOnAffinity", false);
  o.SetParameter("AlertOnThreads", false);
  o.SetParameter("ThreadsMax", std::int32_t{1000});  // the loopback servers' threads count too
  o.SetParameter("AgentSpeedFactor", std::int32_t{0});
  o.SetParameter("AgentAdaptativeUse", false);
  o.SetParameter("AgentHumanBehaviour", false);
  o.SetParameter("WalkerAllowedMaxPage", std::int32_t{100000});
  o.SetParameter("WalkerDefaultMaxPage", std::int32_t{static_cast<std::int32_t>(pagesPerSite + 10)});
  o.SetParameter("WalkerDefaultDepthPage", std::int32_t{10});
  o.SetParameter("WalkerDefaultMaxSite", std::int32_t{0});
  o.SetParameter("LoggingVerbose", std::int32_t{1});
  auto window = std::make_unique<TMainWindow>(*engine, true);
  window->Action(TAction::RefreshHigh)->trigger();
  window->show();
  for (std::size_t i = 0; i < web.SiteCount(); ++i) window->AddSiteQuietly(ToQ(web.Site(i).Url("/")));

  // The end report is answered as soon as it shows.
  QTimer answer;
  bench::AnswerDialogsWithOk(answer);

  std::vector<double> gaps;
  gaps.reserve(200000);
  QElapsedTimer clock;
  QTimer probe;
  probe.setTimerType(Qt::PreciseTimer);
  probe.setInterval(2);
  qint64 last = -1;
  bool measuring = false;
  QObject::connect(&probe, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    if (measuring && last >= 0) gaps.push_back(static_cast<double>(now - last) / 1e6);
    last = now;
  });
  clock.start();
  probe.start();

  TCrawlDriver &driver = engine->Core().Driver();
  window->Action(TAction::Execute)->trigger();
  measuring = true;
  const auto begin = std::chrono::steady_clock::now();
  int peakWalkers = 0;
  while (driver.SessionRunning() || driver.SessionStopping()) {
    QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    peakWalkers = std::max(peakWalkers, static_cast<int>(driver.AttachedWalkerCount()));
    if (!driver.SessionRunning()) measuring = false;
  }
  measuring = false;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();

  long long scanned = 0;
  for (std::size_t i = 0; i < engine->Sites().Count(); ++i) scanned += engine->Sites().Item(i).PagesScanned;
  std::sort(gaps.begin(), gaps.end());
  const double longest = gaps.empty() ? 0 : gaps.back() - 2.0;
  const double p99 = gaps.empty() ? 0 : gaps[gaps.size() * 99 / 100] - 2.0;
  const auto over = std::count_if(gaps.begin(), gaps.end(), [](double g) { return g - 2.0 > 50.0; });
  std::printf("loopback web        %d sites, %zu pages in all\n", kSites, pages);
  std::printf("walk                %lld pages scanned, %zu identifiers, %.2f s, %d walkers at once at most\n",
              scanned, engine->Ims().Count(), seconds, peakWalkers);
  std::printf("main-thread ticks   %zu (2 ms timer)\n", gaps.size());
  std::printf("longest stall       %.1f ms (99th percentile %.1f ms; stalls above 50 ms: %ld)\n", longest, p99,
              static_cast<long>(over));
  window.reset();
  engine.reset();
  return longest < 50.0 ? 0 : 1;
}
