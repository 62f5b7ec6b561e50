#pragma once
// The program-wide objects of the desktop program, built in one place: the
// options store (loaded at construction), the session's sites, the collected
// identifiers, the statistics, the Qt main-thread dispatcher and the crawl
// driver with its walker launcher. Main thread; owned by main() (or a test),
// which builds it after the QApplication and destroys it before.
//
// The crawl driver asks and informs through an ICrawlAlerts given later
// (SetAlerts); log lines go to the sink given by SetLog.

#include <memory>
#include <string>

#include "config/Options.h"
#include "crawl/CrawlAlerts.h"
#include "crawl/LogSink.h"
#include "crawl/Program.h"

namespace skimbolt {
class TCrawlDriver;
class TImResults;
class TSessionStatistics;
class TSiteList;
class ILogSink;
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

  TOptions &Options() { return *options_; }
  TSiteList &Sites() { return *sites_; }
  TImResults &Ims() { return *ims_; }
  TSessionStatistics &Statistics() { return *statistics_; }
  TQtMainThreadDispatcher &Dispatcher() { return *dispatcher_; }
  TCrawlDriver &Driver() { return *driver_; }
  TProgram &Program() { return program_; }
  const TOptionsLoadResult &LoadResult() const { return loadResult_; }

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

  std::unique_ptr<TOptions> options_;
  TOptionsLoadResult loadResult_;
  std::unique_ptr<TQtMainThreadDispatcher> dispatcher_;
  std::unique_ptr<TImResults> ims_;
  std::unique_ptr<TSiteList> sites_;
  std::unique_ptr<TSessionStatistics> statistics_;
  TAlertsForwarder alerts_;
  TLogForwarder log_;
  TProgram program_;
  std::unique_ptr<TCrawlDriver> driver_;
};

}  // namespace skimbolt::gui
