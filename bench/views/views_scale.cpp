// The desktop program's views at scale: the real main window holds a session
// of 20,000 sites (opened from a session file, as a user opens one) and
// 100,000 identifiers, and walks 25 loopback sites meanwhile, while a
// scripted user scrolls the site view and the identifier view to the end and
// back, switches the identifier view between grouped and plain, and switches
// the site view's styles. A 2 ms timer on the main thread records the gaps
// between its ticks: the longest gap beyond the interval is the longest time
// the window could not answer; it must stay under 50 ms. Prints the session
// opening time, the stalls (with the step that was running when the longest
// ones happened) and the resident memory per 1,000 sites and per 10,000
// identifiers.
//
//   bench_views_scale [--sites N] [--identifiers M] [--pages P] [--rounds R]

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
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
#include "session/VORXFileManager.h"
#include "window/ActionTable.h"
#include "window/MainWindow.h"
#include "window/SessionCommands.h"

using namespace skimbolt;
using namespace skimbolt::gui;

namespace {

// The probe's interval: a gap longer than this is time the loop could not run.
constexpr double kProbeMs = 2.0;
// What a user notices as a window that does not answer.
constexpr double kStallLimitMs = 50.0;

// Resident memory of what is alive: freed blocks (the session file's text,
// the parse) are handed back first, or the figure would depend on when the
// allocator last did it.
double ResidentMiB() {
  malloc_trim(0);
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * 4096.0 / (1024.0 * 1024.0);
}

struct TGap {
  double ms;
  const char *step;
  double at = 0;  // seconds since Execute when the gap ended
};

struct TArgs {
  std::size_t sites = 20000;
  std::size_t identifiers = 100000;
  std::size_t pages = 400;
  int rounds = 3;
};

TArgs Parse(int argc, char **argv) {
  TArgs a;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::size_t value = static_cast<std::size_t>(std::atol(argv[i + 1]));
    if (!std::strcmp(argv[i], "--sites")) a.sites = value;
    else if (!std::strcmp(argv[i], "--identifiers")) a.identifiers = value;
    else if (!std::strcmp(argv[i], "--pages")) a.pages = value;
    else if (!std::strcmp(argv[i], "--rounds")) a.rounds = static_cast<int>(value);
  }
  return a;
}

// A session file of `count` sites, written by the program's own writer.
std::string WriteSession(const QTemporaryDir &folder, std::size_t count) {
  TEngineSetup setup;
  setup.Settings = TEngineSettings::Defaults;
  TEngine engine(std::move(setup));
  std::vector<std::string> urls;
  urls.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
    urls.push_back("http://www.site" + std::to_string(i) + ".example.com/start/index.html");
  engine.AddSites(urls, false);
  const std::string path = folder.filePath(QStringLiteral("large.vorx")).toStdString();
  TVORXFileManager manager(engine.Options());
  manager.SaveToFile(path, engine.Sites(), true);
  return path;
}

void Settle(int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

}  // namespace

int main(int argc, char **argv) {
  bench::PrepareDesktopQt();
  QApplication app(argc, argv);
  const TArgs args = Parse(argc, argv);
  constexpr int kWalkedSites = 25;

  loopback::LoopbackWeb web;
  const std::size_t pages = bench::AddMessengerSites(web, kWalkedSites, static_cast<int>(args.pages));

  QTemporaryDir folder;
  // The walk's journal goes to this run's folder, not the user's.
  qputenv("XDG_STATE_HOME", folder.filePath(QStringLiteral("state")).toLocal8Bit());
  const std::string sessionPath = WriteSession(folder, args.sites);
  auto engine = std::make_unique<TGuiEngine>(folder.filePath(QStringLiteral("settings")).toStdString());
  TOptions &o = engine->Options();
  o.SetParameter("AlertOnAffinity", false);
  o.SetParameter("AlertOnThreads", false);
  o.SetParameter("OpenWarningMode", std::int32_t{2});  // sites only, no question
  o.SetParameter("ThreadsMax", std::int32_t{1000});    // the loopback servers' threads count too
  o.SetParameter("AgentSpeedFactor", std::int32_t{0});
  o.SetParameter("AgentAdaptativeUse", false);
  o.SetParameter("AgentHumanBehaviour", false);
  o.SetParameter("WalkerAllowedMaxPage", std::int32_t{100000});
  o.SetParameter("WalkerDefaultMaxPage", std::int32_t{static_cast<std::int32_t>(args.pages + 10)});
  o.SetParameter("WalkerDefaultDepthPage", std::int32_t{10});
  o.SetParameter("WalkerDefaultMaxSite", std::int32_t{0});
  o.SetParameter("LoggingVerbose", std::int32_t{1});
  auto window = std::make_unique<TMainWindow>(*engine, true);
  window->SetStartupChecks(false);
  window->Action(TAction::RefreshHigh)->trigger();
  window->resize(1280, 900);
  window->show();
  Settle(300);

  // Every gap of the main loop, with the step running when it ended.
  const char *step = "idle";
  std::vector<TGap> gaps;
  gaps.reserve(1 << 20);
  QElapsedTimer clock;
  QTimer probe;
  probe.setTimerType(Qt::PreciseTimer);
  probe.setInterval(static_cast<int>(kProbeMs));
  qint64 last = -1;
  qint64 executed = 0;
  bool measuring = false;
  QObject::connect(&probe, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    if (measuring && last >= 0)
      gaps.push_back({static_cast<double>(now - last) / 1e6 - kProbeMs, step, static_cast<double>(now - executed) / 1e9});
    last = now;
  });
  clock.start();
  probe.start();
  // Dialogs (the end report) are answered as soon as they show.
  QTimer answer;
  bench::AnswerDialogsWithOk(answer);

  const double rssStart = ResidentMiB();
  // The session: opened from its file as the Open command does it.
  QElapsedTimer opening;
  opening.start();
  const bool opened = window->Session().OpenFromCommandLine(QString::fromStdString(sessionPath));
  QApplication::processEvents();
  const double openMs = static_cast<double>(opening.nsecsElapsed()) / 1e6;
  const std::size_t shownRows = static_cast<std::size_t>(window->SiteReportView()->model()->rowCount());
  // The loaded sites look walked already, so that only the loopback sites walk.
  TSiteList &sites = engine->Sites();
  for (std::size_t i = 0; i < sites.Count(); ++i) sites.Item(i).SetState(ssTerminated);
  Settle(200);
  const double rssSites = ResidentMiB();

  // The identifiers, in batches as a walk brings them.
  TImResults &ims = engine->Ims();
  static const TImNetwork kNetworks[] = {TImNetwork::Msn, TImNetwork::Xmpp, TImNetwork::Aim, TImNetwork::Skype,
                                         TImNetwork::Gg, TImNetwork::Yahoo, TImNetwork::Icq, TImNetwork::Gtalk};
  QElapsedTimer filling;
  filling.start();
  for (std::size_t i = 0; i < args.identifiers; ++i) {
    ims.RecordIm("user" + std::to_string(i) + "@example.net",
                 "http://www.site" + std::to_string(i % 20000) + ".example.com/start/page" + std::to_string(i) + ".html",
                 kNetworks[i % 8]);
    if (i % 500 == 499) QApplication::processEvents();
  }
  const double fillMs = static_cast<double>(filling.nsecsElapsed()) / 1e6;
  Settle(200);
  const double rssIms = ResidentMiB();

  for (std::size_t i = 0; i < web.SiteCount(); ++i) window->AddSiteQuietly(ToQ(web.Site(i).Url("/")));

  // The walk, and the scripted user meanwhile.
  measuring = true;
  gaps.clear();
  last = -1;
  TCrawlDriver &driver = engine->Core().Driver();
  step = "execute";
  executed = clock.nsecsElapsed();
  window->Action(TAction::Execute)->trigger();
  QTreeView *siteView = window->SiteReportView();
  QTreeView *imView = window->ImView();
  std::vector<std::pair<const char *, std::function<void()>>> script;
  for (int round = 0; round < args.rounds; ++round) {
    script.push_back({"site view to the end", [=] { siteView->scrollToBottom(); }});
    script.push_back({"site view back to the top", [=] { siteView->scrollToTop(); }});
    script.push_back({"site view page by page", [=] {
                        QScrollBar *bar = siteView->verticalScrollBar();
                        bar->setValue(bar->value() + bar->pageStep() * 40);
                      }});
    script.push_back({"identifier view to the end", [=] { imView->scrollToBottom(); }});
    script.push_back({"identifier view back to the top", [=] { imView->scrollToTop(); }});
    script.push_back({"identifiers plain", [&] {
                        o.SetParameter("GroupedViews", false);
                        window->ApplyViewOptions();
                      }});
    script.push_back({"identifier view to the end (plain)", [=] { imView->scrollToBottom(); }});
    script.push_back({"identifier view back to the top (plain)", [=] { imView->scrollToTop(); }});
    script.push_back({"identifiers grouped", [&] {
                        o.SetParameter("GroupedViews", true);
                        window->ApplyViewOptions();
                      }});
    script.push_back({"site view as icons", [&] { window->Action(TAction::ViewStyleIcon)->trigger(); }});
    script.push_back({"site view as small icons", [&] { window->Action(TAction::ViewStyleSmallIcon)->trigger(); }});
    script.push_back({"site view as a list", [&] { window->Action(TAction::ViewStyleList)->trigger(); }});
    script.push_back({"site view as a report", [&] { window->Action(TAction::ViewStyleReport)->trigger(); }});
  }
  std::size_t next = 0;
  std::vector<TGap> stepTimes;
  QTimer user;
  user.setInterval(150);
  QObject::connect(&user, &QTimer::timeout, [&] {
    if (next >= script.size()) {
      step = "walk";
      user.stop();
      return;
    }
    step = script[next].first;
    QElapsedTimer took;
    took.start();
    script[next].second();
    // The step's own time, and the layout and paint it asks for.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    stepTimes.push_back({static_cast<double>(took.nsecsElapsed()) / 1e6, script[next].first});
    ++next;
  });
  user.start();

  // Counted now and then: the count goes through every site of the session.
  int peakWalkers = 0;
  QTimer walkers;
  walkers.setInterval(100);
  QObject::connect(&walkers, &QTimer::timeout,
                   [&] { peakWalkers = std::max(peakWalkers, static_cast<int>(driver.AttachedWalkerCount())); });
  walkers.start();
  double walkEnded = 0;
  while (driver.SessionRunning() || driver.SessionStopping() || next < script.size()) {
    QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    if (walkEnded == 0 && !driver.SessionRunning() && !driver.SessionStopping())
      walkEnded = static_cast<double>(clock.nsecsElapsed() - executed) / 1e9;
  }
  // The window's own end of the walk (final refresh, the walk's journal closed).
  Settle(500);
  walkers.stop();
  measuring = false;
  const double seconds = walkEnded;
  const double rssEnd = ResidentMiB();

  long long scanned = 0;
  for (std::size_t i = 0; i < sites.Count(); ++i) scanned += sites.Item(i).PagesScanned;
  std::vector<TGap> sorted = gaps;
  std::sort(sorted.begin(), sorted.end(), [](const TGap &a, const TGap &b) { return a.ms > b.ms; });
  std::vector<double> values;
  values.reserve(gaps.size());
  for (const TGap &g : gaps) values.push_back(g.ms);
  std::sort(values.begin(), values.end());
  const double longest = values.empty() ? 0 : values.back();
  const double p99 = values.empty() ? 0 : values[values.size() * 99 / 100];
  const auto over = std::count_if(values.begin(), values.end(), [](double g) { return g > kStallLimitMs; });

  std::printf("session file        %zu sites, opened in %.0f ms (%s), %zu rows shown\n", args.sites, openMs,
              opened ? "ok" : "FAILED", shownRows);
  std::printf("identifiers         %zu recorded in %.0f ms (%.1f us each, view live)\n", args.identifiers, fillMs,
              fillMs * 1000.0 / static_cast<double>(std::max<std::size_t>(args.identifiers, 1)));
  std::printf("loopback web        %d sites, %zu pages in all\n", kWalkedSites, pages);
  std::printf("walk                %lld pages scanned, %zu identifiers in all, %.2f s, %d walkers at once at most\n",
              scanned, ims.Count(), seconds, peakWalkers);
  std::printf("walk ended          %.2f s after Execute (as the driver tells)\n", walkEnded);
  std::printf("scripted steps      %zu (%d rounds)\n", script.size(), args.rounds);
  std::printf("main-thread ticks   %zu (%.0f ms timer)\n", gaps.size(), kProbeMs);
  std::printf("longest stall       %.1f ms (99th percentile %.1f ms; stalls above %.0f ms: %ld)\n", longest, p99,
              kStallLimitMs, static_cast<long>(over));
  for (std::size_t i = 0; i < std::min<std::size_t>(5, sorted.size()); ++i)
    std::printf("  stall %zu           %.1f ms, ended %.2f s after Execute, last step begun: %s\n", i + 1,
                sorted[i].ms, sorted[i].at, sorted[i].step);
  std::sort(stepTimes.begin(), stepTimes.end(), [](const TGap &a, const TGap &b) { return a.ms > b.ms; });
  for (std::size_t i = 0; i < std::min<std::size_t>(6, stepTimes.size()); ++i)
    std::printf("  step %zu            %.1f ms: %s (its own call, then the events it posted)\n", i + 1,
                stepTimes[i].ms, stepTimes[i].step);
  std::printf("resident memory     %.1f MiB at start, %.1f with the sites, %.1f with the identifiers, %.1f at the end\n",
              rssStart, rssSites, rssIms, rssEnd);
  std::printf("  per 1,000 sites   %.2f MiB\n", (rssSites - rssStart) * 1000.0 / static_cast<double>(args.sites));
  std::printf("  per 10,000 ids    %.2f MiB\n", (rssIms - rssSites) * 10000.0 / static_cast<double>(args.identifiers));
  window.reset();
  engine.reset();
  return opened && longest < kStallLimitMs ? 0 : 1;
}
