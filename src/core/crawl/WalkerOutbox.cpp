/*
 * Carries a walker's log lines and progress reports to the main thread without making the walker
 * wait. A walker thread appends lines under mutex_, or replaces the latest report under
 * reportMutex_, and then Post queues a Drain call through the channel; queued_ skips posting while
 * one is pending. Drain runs on the main thread: it takes the waiting lines, writes them in order,
 * and then applies the latest report to the site item. A line sent from the main thread first
 * drains what is waiting and is then written directly.
 */
#include "crawl/WalkerOutbox.h"

#include "crawl/LogSink.h"
#include "crawl/SiteItem.h"
#include "platform/MainThreadCallQueue.h"
#include "platform/WorkerThread.h"

namespace skimbolt {
namespace {

constexpr int kLevelSummary = 1;
constexpr int kLevelDetail = 2;

}  // namespace

TWalkerOutbox::TWalkerOutbox(ILogSink *log, std::uint8_t verbosity, TSiteItem &item, const TWorkerThread &thread,
                             TOutboxChannel channel)
    : log_(log), verbosity_(verbosity), item_(item), thread_(thread), channel_(std::move(channel)) {}

void TWalkerOutbox::LogDetail(std::string line) {
  if (!LogsDetail()) return;
  SendLine(kLevelDetail, std::move(line));
}

void TWalkerOutbox::LogSummary(std::string line) {
  if (!LogsSummary()) return;
  SendLine(kLevelSummary, std::move(line));
}

bool TWalkerOutbox::LogsDetail() const { return log_ && verbosity_ >= kLevelDetail && !thread_.Terminated(); }

bool TWalkerOutbox::LogsSummary() const { return log_ && verbosity_ >= kLevelSummary && !thread_.Terminated(); }

void TWalkerOutbox::SendReport(TWalkerReport report) {
  // The report is kept as a shared immutable object, so ApplyLatest only copies the pointer under
  // the lock and reads the report outside it.
  auto shared = std::make_shared<const TWalkerReport>(std::move(report));
  {
    std::lock_guard lock(reportMutex_);
    latest_ = std::move(shared);
  }
  std::unique_lock lock(mutex_);
  // Several reports sent before a Drain collapse into one: only the latest is applied.
  reportWaiting_ = true;
  Post(lock);
}

void TWalkerOutbox::SendLine(int level, std::string line) {
  if (channel_.OnMainThread()) {
    // Lines the walker sent before come first.
    Drain();
    WriteLogLine(log_, verbosity_, level, line);
    return;
  }
  std::unique_lock lock(mutex_);
  lines_.emplace_back(level, std::move(line));
  Post(lock);
}

void TWalkerOutbox::Post(std::unique_lock<std::mutex> &lock) {
  if (queued_) return;
  queued_ = true;
  // The mutex is released before calling the channel, so it is never held across a call into the
  // main thread.
  lock.unlock();
  // Reports and log lines are not worth waking the main thread for each.
  if (channel_.Post([this] { Drain(); })) return;
  // Refused: the main thread has let go of this walker.
  lock.lock();
  queued_ = false;
  lines_.clear();
  reportWaiting_ = false;
}

void TWalkerOutbox::Drain() {
  std::vector<std::pair<int, std::string>> lines;
  bool report = false;
  {
    std::lock_guard lock(mutex_);
    lines.swap(lines_);
    report = reportWaiting_;
    reportWaiting_ = false;
    // queued_ is cleared under the lock before the lines are written, so a line that arrives
    // meanwhile queues a fresh Drain instead of being left waiting.
    queued_ = false;
  }
  for (const auto &[level, line] : lines) WriteLogLine(log_, verbosity_, level, line);
  if (report) ApplyLatest();
}

void TWalkerOutbox::ApplyLatest() {
  std::shared_ptr<const TWalkerReport> report;
  {
    std::lock_guard lock(reportMutex_);
    report = latest_;
  }
  if (!report) return;
  item_.State = report->State;
  item_.StatusDetail = report->StatusDetail;
  item_.StatusDetailId = report->StatusDetailId;
  static_cast<TWalkCounters &>(item_) = *report;
  // The row shows the current URL only while the site is walking, and "-" in every other state.
  item_.RewriteRow(report->State == ssWalking ? report->CurrentURL : std::string("-"));
}

}  // namespace skimbolt
