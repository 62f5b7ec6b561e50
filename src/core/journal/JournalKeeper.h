#pragma once
// The walk journal of a session: starts and closes the journal file, keeps
// the sites' rows in it up to date, restores a session (sites, results and
// the frontier of every unfinished site) from a journal, and keeps the walk
// to one shard of the hosts when the work is spread over several machines.
//
// It sits between the walkers and the journal file: the walkers' TProgram
// points to it from the start (walkers keep a copy of the program), and it
// hands their records to the journal file open at the time, or drops them.
// It is also the session's add-site operation: it refuses the sites of
// other shards and, for a site added while a journal is open, writes the
// site's row before the page that found it is marked done.
//
// Threading: the records (IWalkJournal) come from any thread; everything else
// runs on the main thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "crawl/Program.h"
#include "crawl/SiteAdder.h"
#include "crawl/WalkJournal.h"
#include "journal/JournalFile.h"
#include "platform/MainThreadDispatcher.h"

namespace skimbolt {

// Shard `Index` (0-based) of `Count`.
struct TShard {
  std::uint32_t Index = 0;
  std::uint32_t Count = 1;
  bool operator==(const TShard &) const = default;
};

// The most shards a walk is split into.
inline constexpr std::uint32_t kMaxShards = 10000;

// "K/N" with 0 <= K < N <= kMaxShards; none otherwise.
std::optional<TShard> ParseShard(std::string_view text);
// The shard of a host name (ASCII case ignored): a hash that every machine
// and every run computes alike.
std::uint32_t ShardOfHost(std::string_view host, std::uint32_t count);

class TJournalKeeper final : public ISiteAdder, public IWalkJournal {
 public:
  // `program` gives the options, the sites, the results and the dispatcher;
  // `next` adds the sites (the crawl driver).
  TJournalKeeper(TProgram &program, ISiteAdder &next);
  ~TJournalKeeper() override;
  TJournalKeeper(const TJournalKeeper &) = delete;
  TJournalKeeper &operator=(const TJournalKeeper &) = delete;

  // ---- Shards ----
  void SetShard(TShard shard) { shard_ = shard; }
  TShard Shard() const noexcept { return shard_; }
  // The site of `url` belongs to this walk's shard (always, with one shard).
  bool InShard(std::string_view url) const;

  // ---- The journal ----
  // Opens the journal at `path` and writes the session's sites in it; with
  // `fresh`, a journal already there is emptied first. The fault when it
  // cannot be opened (no journal then).
  TJournalFault Start(const std::string &path, bool fresh, TJournalLimits limits = {});
  // The walk ended (`ended`) or was cut off: the sites' last rows and the
  // mark are written, then the file is closed. Without `wait`, the last write
  // (and the checkpoint of the log) runs on the writer thread while the
  // caller goes on (a window stays responsive); the keeper waits for it when
  // it goes.
  void Close(bool ended, bool wait = false);
  bool Active() const noexcept { return file_ != nullptr; }
  // The path of the open journal (empty when none).
  std::string Path() const;
  // Told once, on the main thread, when the open journal fails; the walk
  // goes on without it.
  void SetOnFault(std::function<void(TJournalFault)> onFault) { onFault_ = std::move(onFault); }
  // Writes the rows of the sites that changed since the last time.
  void WriteSites();
  // Waits until everything handed over is written (tests).
  bool Flush();

  // ---- Restoring ----
  // Adds the journal's sites (those not in the session yet) and records its
  // findings in the results. With `withQueues`, every site whose walk had
  // not ended is queued again and goes on from its frontier at the next
  // Execute; otherwise every site keeps its state (a merged report).
  // Returns how many sites go on.
  std::size_t Restore(const TJournalContent &content, bool withQueues);

  // ---- ISiteAdder ----
  bool AddSite(bool showDialogs, bool force, bool selected, std::ptrdiff_t insertIndex, std::uint8_t level,
               const TSiteWalkerCapabilities &capabilities, std::string_view url) override;
  bool AddRedirectedSite(std::uint8_t level, const TSiteWalkerCapabilities &capabilities, std::string_view url,
                         std::int32_t redirectHops) override;
  TAddSiteRefusal LastRefusal() const noexcept override { return next_.LastRefusal(); }
  TAddSiteRefusal RefusalOf(const TSiteWalkerCapabilities &capabilities, std::string_view url) const override {
    return next_.RefusalOf(capabilities, url);
  }

  // ---- IWalkJournal (any thread) ----
  void PageQueued(std::string_view siteUrl, std::string_view page) override;
  void PageDone(std::string_view siteUrl, std::string_view page, std::vector<TJournalFinding> findings) override;

 private:
  void Tick();
  void CheckFault();

  TProgram &program_;
  ISiteAdder &next_;
  TShard shard_;
  std::unique_ptr<TJournalFile> file_;
  // Read by walker threads: the open file, or null.
  std::atomic<TJournalFile *> current_{nullptr};
  // Closed files stay until the keeper goes: a walker may still be handing
  // a record to one.
  std::vector<std::unique_ptr<TJournalFile>> closed_;
  TMainThreadDispatcher::TTimerId timer_ = 0;
  std::function<void(TJournalFault)> onFault_;
  bool faultTold_ = false;
  // The rows last written, by site URL; the site options text by URL.
  std::unordered_map<std::string, TJournalSite> written_;
};

}  // namespace skimbolt
