#pragma once
// The outbox of a site walker: the log lines and the progress reports that the
// walker hands to the main thread without waiting for it.
//
// Threads. The walker's own thread appends to the outbox and goes on; one
// queued call at a time empties it on the main thread (the lines in their
// order, then the latest report). Queued calls run before any later
// synchronous call of the same walker, so the log keeps its order and the
// walk's last synchronous call finds every line written and the final report
// applied; a walker abandoned by Stop has its queued calls skipped. A line
// sent from the main thread itself (inside one of the walker's synchronous
// calls) is written at once, after the lines still waiting.
//
// Ownership. The walker owns its outbox. The outbox reaches the site item
// (a main-thread object) only on the main thread, and the log sink only
// there; it never holds its mutex across a call into the main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "crawl/SiteState.h"
#include "crawl/WalkCounters.h"

namespace skimbolt {

class ILogSink;
class TSiteItem;
class TWorkerThread;

// What the site item shows of its walker: state, status and counters.
struct TWalkerReport : TWalkCounters {
  TSiteState State = ssWalking;
  std::string StatusDetail;
  std::int32_t StatusDetailId = 0;
  std::string CurrentURL;
};

// How the outbox reaches the main thread: its walker's own calls there.
struct TOutboxChannel {
  // Queues a call on the main thread and goes on; false when refused (the
  // main thread has let go of the walker).
  std::function<bool(std::function<void()>)> Post;
  // The calling thread is the main thread.
  std::function<bool()> OnMainThread;
};

class TWalkerOutbox {
 public:
  // `verbosity` is the walker's logging level: 0 none, 1 summary lines, 2
  // details. `thread` is the walker's: no line is sent once its stop was
  // requested.
  TWalkerOutbox(ILogSink *log, std::uint8_t verbosity, TSiteItem &item, const TWorkerThread &thread,
                TOutboxChannel channel);
  TWalkerOutbox(const TWalkerOutbox &) = delete;
  TWalkerOutbox &operator=(const TWalkerOutbox &) = delete;

  // ---- Any thread of the walker ----
  // Log lines of level 2 and 1; nothing once a stop was requested.
  void LogDetail(std::string line);
  void LogSummary(std::string line);
  // A detail line would be written: callers skip building one otherwise.
  bool LogsDetail() const;
  // A summary line would be written.
  bool LogsSummary() const;
  // Makes `report` the one the item is to show and has it applied.
  void SendReport(TWalkerReport report);

  // ---- Main thread ----
  // Writes the waiting lines and applies the latest report.
  void Drain();
  // Rewrites the item from the latest report (if any).
  void ApplyLatest();

 private:
  void SendLine(int level, std::string line);
  // Queues the outbox's emptying unless it is queued already.
  void Post(std::unique_lock<std::mutex> &lock);

  ILogSink *const log_;
  const std::uint8_t verbosity_;
  TSiteItem &item_;  // main-thread object
  const TWorkerThread &thread_;
  const TOutboxChannel channel_;

  // The latest report, guarded by reportMutex_ (read by the main thread at
  // any time).
  mutable std::mutex reportMutex_;
  std::shared_ptr<const TWalkerReport> latest_;

  // Guarded by mutex_.
  std::mutex mutex_;
  std::vector<std::pair<int, std::string>> lines_;  // level, line
  bool reportWaiting_ = false;                      // latest_ is to be applied
  bool queued_ = false;                             // a Drain call is queued
};

}  // namespace skimbolt
