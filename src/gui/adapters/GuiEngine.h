#pragma once
// The desktop program's engine: the core's engine assembly (options store
// loaded from the settings folder, rule lists, sites, collected identifiers,
// statistics, crawl driver with its walker launcher) built over the Qt
// main-thread dispatcher, with the crawl driver's alerts and the log sink
// given later by the main window. Main thread; owned by main() (or a test),
// built after the QApplication and destroyed before it.

#include <memory>
#include <string>

#include "config/Options.h"
#include "crawl/CrawlAlerts.h"
#include "crawl/LogSink.h"
#include "crawl/Program.h"
#include "export/HTFTemplate.h"

namespace skimbolt {
class TCrawlDriver;
class TEngine;
class TImResults;
class TSessionStatistics;
class TSiteList;
}  // namespace skimbolt

namespace skimbolt::gui {

class TQtMainThreadDispatcher;

class TGuiEngine {
 public:
  // `configFolder` empty: the settings live in their default place.
  explicit TGuiEngine(const std::string &configFolder);
  ~TGuiEngine();
  TGuiEngine(const TGuiEngine &) = delete;
  TGuiEngine &operator=(const TGuiEngine &) = delete;

  TOptions &Options();
  TSiteList &Sites();
  TImResults &Ims();
  TSessionStatistics &Statistics();
  TQtMainThreadDispatcher &Dispatcher();
  TProgram &Program();
  const TOptionsLoadResult &LoadResult() const;
  // The export templates: the built-in ones and the user's, read from the
  // settings with the options.
  const THTFTemplateList &Templates() const { return templates_; }
  // The engine: the one door to sites, walks and sessions.
  TEngine &Core() { return *engine_; }
  const TEngine &Core() const { return *engine_; }

  // Not owned; null for none.
  void SetAlerts(ICrawlAlerts *alerts) { alerts_.target = alerts; }
  void SetLog(ILogSink *log) { log_.target = log; }

  // Writes the options, the stored lists and the recent lists back.
  THiveReport Save();

 private:
  // Forwards to the alerts given later; answers "abort" / "no" without them.
  struct TAlertsForwarder final : ICrawlAlerts {
    ICrawlAlerts *target = nullptr;
    TAlertAnswer AskExecuteAlert(TExecuteAlert alert, const TAlertTexts &texts) override;
    void OpenOptionsFor(TExecuteAlert alert) override;
    bool ConfirmStop(const TAlertTexts &texts) override;
    void ShowUrlError(const TAlertTexts &texts) override;
    void ShowEndOfSession(const TAlertTexts &texts) override;
    void RememberUrl(const std::string &url) override;
  };
  // Walkers keep a copy of the program's objects: the log they reach is this
  // forwarder, which follows the sink given later.
  struct TLogForwarder final : ILogSink {
    ILogSink *target = nullptr;
    void AppendLogLine(std::string_view line) override {
      if (target) target->AppendLogLine(line);
    }
  };

  TAlertsForwarder alerts_;
  TLogForwarder log_;
  THTFTemplateList templates_;
  TQtMainThreadDispatcher *dispatcher_ = nullptr;  // owned by the engine
  std::unique_ptr<TEngine> engine_;
};

}  // namespace skimbolt::gui
