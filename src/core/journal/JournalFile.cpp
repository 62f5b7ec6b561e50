/*
 * Keeps a walk journal in an SQLite file, with sites, their queued and done pages and the
 * identifiers found on them, and reads it back. The constructor opens the file, sets up the schema
 * and network rows in one transaction, then hands the connection to a TWriter thread. The public
 * calls only build TRecords and queue them; the writer wakes on an interval, a Flush or Stop, and
 * writes each batch in one transaction, caching site and identifier row ids. The first failure is
 * stored in the shared fault_, after which records are dropped. Read and ReadEnded open their own
 * connection on the calling thread and rebuild the content in insertion order.
 */
#include "journal/JournalFile.h"

#include <unordered_map>
#include <utility>

#include "analysis/im/ImNetwork.h"
#include "platform/WorkerThread.h"

namespace skimbolt {

namespace {

// EndedMark compares the stored "format" value with this; a file holding another value reads as
// Damaged.
constexpr std::string_view kFormatVersion = "1";

// Tables are made only when absent, so reopening a journal keeps its rows; the UNIQUE columns are
// the conflict targets of the writer's upserts.
constexpr std::string_view kSchema = R"sql(
CREATE TABLE IF NOT EXISTS walk(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS sites(
  id INTEGER PRIMARY KEY,
  url TEXT NOT NULL UNIQUE,
  level INTEGER NOT NULL DEFAULT 0,
  state INTEGER NOT NULL DEFAULT 0,
  status TEXT NOT NULL DEFAULT '',
  links_found INTEGER NOT NULL DEFAULT 0,
  pages_added INTEGER NOT NULL DEFAULT 0,
  pages_scanned INTEGER NOT NULL DEFAULT 0,
  items_found INTEGER NOT NULL DEFAULT 0,
  pages_rejected INTEGER NOT NULL DEFAULT 0,
  item_pages_rejected INTEGER NOT NULL DEFAULT 0,
  items_rejected INTEGER NOT NULL DEFAULT 0,
  min_response INTEGER NOT NULL DEFAULT -1,
  avg_response INTEGER NOT NULL DEFAULT -1,
  max_response INTEGER NOT NULL DEFAULT -1,
  options TEXT NOT NULL DEFAULT '');
CREATE TABLE IF NOT EXISTS pages(
  id INTEGER PRIMARY KEY,
  site INTEGER NOT NULL REFERENCES sites(id),
  url TEXT NOT NULL,
  done INTEGER NOT NULL DEFAULT 0,
  UNIQUE(site, url));
CREATE TABLE IF NOT EXISTS networks(id INTEGER PRIMARY KEY, name TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS identifiers(
  id INTEGER PRIMARY KEY,
  identifier TEXT NOT NULL,
  network INTEGER NOT NULL REFERENCES networks(id),
  UNIQUE(identifier, network));
CREATE TABLE IF NOT EXISTS findings(
  id INTEGER PRIMARY KEY,
  identifier INTEGER NOT NULL REFERENCES identifiers(id),
  site INTEGER NOT NULL REFERENCES sites(id),
  page TEXT NOT NULL);
)sql";

// Only ASCII capitals are lowered, and other bytes pass unchanged: "JoHn" becomes "john".
std::string Lowered(std::string_view text) {
  std::string result(text);
  for (char &c : result)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return result;
}

}  // namespace

// One queued change for the writer; Kind decides which of the other fields Apply reads.
struct TJournalFile::TRecord {
  enum class TKind : std::uint8_t { Site = 0, Queued = 1, Done = 2, Ended = 3 };
  TKind Kind = TKind::Site;
  std::string Site;
  std::string Page;
  std::vector<TJournalFinding> Findings;
  TJournalSite Row;
  bool Ended = false;
};

// The writer thread: owns the connection once started.
class TJournalFile::TWriter final : public TWorkerThread {
 public:
  // Every statement is prepared here, on the constructing thread before Start, so a preparing
  // failure throws from TJournalFile's constructor.
  TWriter(std::unique_ptr<TJournalDatabase> db, std::atomic<TJournalFault> &fault)
      : db_(std::move(db)), fault_(fault) {
    TJournalDatabase &db0 = *db_;
    upsertSite_ = TJournalStatement(db0, R"sql(
      INSERT INTO sites(url, level, state, status, links_found, pages_added, pages_scanned, items_found,
                        pages_rejected, item_pages_rejected, items_rejected, min_response, avg_response,
                        max_response, options)
      VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15)
      ON CONFLICT(url) DO UPDATE SET level = excluded.level, state = excluded.state, status = excluded.status,
        links_found = excluded.links_found, pages_added = excluded.pages_added,
        pages_scanned = excluded.pages_scanned, items_found = excluded.items_found,
        pages_rejected = excluded.pages_rejected, item_pages_rejected = excluded.item_pages_rejected,
        items_rejected = excluded.items_rejected, min_response = excluded.min_response,
        avg_response = excluded.avg_response, max_response = excluded.max_response,
        options = excluded.options)sql");
    insertSite_ = TJournalStatement(db0, "INSERT INTO sites(url) VALUES(?1) ON CONFLICT(url) DO NOTHING");
    siteId_ = TJournalStatement(db0, "SELECT id FROM sites WHERE url = ?1");
    queued_ = TJournalStatement(db0, "INSERT INTO pages(site, url) VALUES(?1, ?2) ON CONFLICT(site, url) DO NOTHING");
    done_ = TJournalStatement(
        db0, "INSERT INTO pages(site, url, done) VALUES(?1, ?2, 1) ON CONFLICT(site, url) DO UPDATE SET done = 1");
    insertIdentifier_ = TJournalStatement(
        db0, "INSERT INTO identifiers(identifier, network) VALUES(?1, ?2) ON CONFLICT(identifier, network) DO NOTHING");
    identifierId_ = TJournalStatement(db0, "SELECT id FROM identifiers WHERE identifier = ?1 AND network = ?2");
    finding_ = TJournalStatement(db0, "INSERT INTO findings(identifier, site, page) VALUES(?1, ?2, ?3)");
    ended_ = TJournalStatement(db0, "INSERT OR REPLACE INTO walk(key, value) VALUES('ended', ?1)");
  }
  ~TWriter() override { StopAndWait(); }

  void Post(TRecord record) {
    {
      std::lock_guard lock(mutex_);
      // The writer is not woken here; the record waits for the next interval, Flush or Stop.
      queue_.push_back(std::move(record));
      ++posted_;
    }
  }

  bool Flush() {
    std::unique_lock lock(mutex_);
    // Only records posted before this call are waited for; later posts do not extend the wait.
    const std::uint64_t target = posted_;
    flushWanted_ = true;
    wake_.notify_all();
    // The wait also ends on a fault or once the writer has stopped, so Flush cannot hang after
    // either.
    written_cv_.wait(lock, [&] { return written_ >= target || fault_.load() != TJournalFault::None || ended_flag_; });
    // False when a fault is set or the writer stopped before writing everything up to the target.
    return written_ >= target && fault_.load() == TJournalFault::None;
  }

  // Asks the writer to write what is left and end; with `wait`, waits for it.
  void Stop(bool wait) {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    if (wait) WaitFor();
  }

 protected:
  void Execute() override {
    for (;;) {
      std::vector<TRecord> batch;
      bool stopping = false;
      {
        std::unique_lock lock(mutex_);
        // Returns after kWriteInterval even when nothing signals, so queued records are written
        // without a Flush.
        wake_.wait_for(lock, kWriteInterval, [&] { return stop_ || flushWanted_; });
        flushWanted_ = false;
        // The queue is taken whole and written outside the lock, so posting threads are not held
        // up by the disk.
        batch.swap(queue_);
        stopping = stop_;
      }
      if (!batch.empty() && fault_.load() == TJournalFault::None) Write(batch);
      {
        std::lock_guard lock(mutex_);
        // A batch skipped because of a fault still counts as written, so the counts of Flush stay
        // consistent.
        written_ += batch.size();
        if (stopping) ended_flag_ = true;
      }
      written_cv_.notify_all();
      // stop_ was read under the same lock as the swap, so every record posted before Stop is in
      // this last batch.
      if (stopping) break;
    }
    // Statements first, then the connection (the last one checkpoints the log).
    for (TJournalStatement *statement : {&upsertSite_, &insertSite_, &siteId_, &queued_, &done_, &insertIdentifier_,
                                         &identifierId_, &finding_, &ended_})
      *statement = TJournalStatement();
    db_.reset();
  }

 private:
  // One transaction per batch: IMMEDIATE takes the write lock at the start, so the busy wait
  // applies there and not midway.
  void Write(std::vector<TRecord> &batch) {
    try {
      db_->Exec("BEGIN IMMEDIATE");
      try {
        for (TRecord &record : batch) Apply(record);
        db_->Exec("COMMIT");
      } catch (...) {
        try {
          db_->Exec("ROLLBACK");
        } catch (...) {
        }
        throw;
      }
    } catch (const EJournalDb &error) {
      // The rollback removes rows inserted in this transaction, so their cached ids can no longer
      // be trusted.
      siteIds_.clear();
      identifierIds_.clear();
      // From here on later batches are skipped and TJournalFile::Post drops new records.
      fault_.store(error.Fault());
    }
  }

  void Apply(TRecord &record) {
    switch (record.Kind) {
      case TRecord::TKind::Site: {
        const TJournalSite &s = record.Row;
        const TWalkCounters &c = s.Counters;
        // The upsert writes every column, so the latest SiteChanged row replaces the whole stored
        // one.
        upsertSite_.Bind(1, s.Url)
            .Bind(2, std::int64_t{s.Level})
            .Bind(3, std::int64_t{static_cast<std::uint8_t>(s.State)})
            .Bind(4, s.StatusDetail)
            .Bind(5, std::int64_t{c.LinksFound})
            .Bind(6, std::int64_t{c.PagesAdded})
            .Bind(7, std::int64_t{c.PagesScanned})
            .Bind(8, std::int64_t{c.ItemsFound})
            .Bind(9, std::int64_t{c.PagesRejected})
            .Bind(10, std::int64_t{c.ItemPagesRejected})
            .Bind(11, std::int64_t{c.ItemsRejected})
            .Bind(12, std::int64_t{c.MinResponseTime})
            .Bind(13, std::int64_t{c.AvgResponseTime})
            .Bind(14, std::int64_t{c.MaxResponseTime})
            .Bind(15, s.Options);
        upsertSite_.Step();
        break;
      }
      case TRecord::TKind::Queued:
        // A page already known for its site is left as it is, so queuing never undoes a done mark.
        queued_.Bind(1, SiteId(record.Site)).Bind(2, record.Page);
        queued_.Step();
        break;
      case TRecord::TKind::Done: {
        const std::int64_t site = SiteId(record.Site);
        // Inserts the page as done or marks an existing queued row done; each finding becomes a
        // new row, duplicates included.
        done_.Bind(1, site).Bind(2, record.Page);
        done_.Step();
        for (const TJournalFinding &finding : record.Findings) {
          finding_.Bind(1, IdentifierId(finding)).Bind(2, site).Bind(3, finding.PageUrl);
          finding_.Step();
        }
        break;
      }
      case TRecord::TKind::Ended:
        // Stored as the text "1" or "0", which EndedMark compares against.
        ended_.Bind(1, std::string_view(record.Ended ? "1" : "0"));
        ended_.Step();
        break;
    }
  }

  // Insert-if-absent then select gives the id whether the row is new or old; the id is cached per
  // URL for the rest of the run.
  std::int64_t SiteId(const std::string &url) {
    if (const auto found = siteIds_.find(url); found != siteIds_.end()) return found->second;
    insertSite_.Bind(1, url);
    insertSite_.Step();
    siteId_.Bind(1, url);
    std::int64_t id = 0;
    if (siteId_.Step()) id = siteId_.Int(0);
    siteId_.Reset();
    siteIds_.emplace(url, id);
    return id;
  }

  // The cache key is the lowered identifier, a newline and the network code: "Alice" under code 2
  // gives "alice\n2". Case variants of an identifier share one row.
  std::int64_t IdentifierId(const TJournalFinding &finding) {
    std::string key = Lowered(finding.Identifier);
    const auto network = static_cast<std::int64_t>(ImNetworkCode(finding.Network));
    key += '\n';
    key += std::to_string(network);
    if (const auto found = identifierIds_.find(key); found != identifierIds_.end()) return found->second;
    const std::string lowered = Lowered(finding.Identifier);
    insertIdentifier_.Bind(1, lowered).Bind(2, network);
    insertIdentifier_.Step();
    identifierId_.Bind(1, lowered).Bind(2, network);
    std::int64_t id = 0;
    if (identifierId_.Step()) id = identifierId_.Int(0);
    identifierId_.Reset();
    identifierIds_.emplace(std::move(key), id);
    return id;
  }

  std::unique_ptr<TJournalDatabase> db_;
  std::atomic<TJournalFault> &fault_;
  TJournalStatement upsertSite_, insertSite_, siteId_, queued_, done_, insertIdentifier_, identifierId_, finding_,
      ended_;
  std::unordered_map<std::string, std::int64_t> siteIds_;
  std::unordered_map<std::string, std::int64_t> identifierIds_;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable written_cv_;
  std::vector<TRecord> queue_;
  std::uint64_t posted_ = 0;
  std::uint64_t written_ = 0;
  bool flushWanted_ = false;
  bool stop_ = false;
  bool ended_flag_ = false;
};

TJournalFile::TJournalFile(const std::string &path, bool fresh, TJournalLimits limits) : path_(path) {
  // The writer's connection always creates the file when missing; the busy wait is the limit in
  // milliseconds.
  auto db = std::make_unique<TJournalDatabase>(path, true, static_cast<int>(limits.BusyWait.count()));
  db->Exec("PRAGMA journal_mode=WAL");
  // A commit reaches the log at once; the log reaches the database at the
  // checkpoints. A power loss may lose the last batches, never the file.
  db->Exec("PRAGMA synchronous=NORMAL");
  // The page limit caps the file's size; a write past it fails as full, which maps to
  // TJournalFault::Full.
  if (limits.MaxPages > 0) db->Exec("PRAGMA max_page_count=" + std::to_string(limits.MaxPages));
  // Schema, clearing and seeding commit together, so a failed open leaves no half-set-up journal.
  db->Exec("BEGIN IMMEDIATE");
  try {
    db->Exec(kSchema);
    // Rows that refer to others are deleted before the rows they refer to.
    if (fresh) db->Exec("DELETE FROM findings; DELETE FROM identifiers; DELETE FROM pages; DELETE FROM sites;");
    db->Exec("DELETE FROM walk WHERE key = 'ended'");
    db->Exec("INSERT OR REPLACE INTO walk(key, value) VALUES('format', '" + std::string(kFormatVersion) + "')");
    // Every opened walk starts marked as not ended until MarkEnded posts otherwise.
    db->Exec("INSERT OR REPLACE INTO walk(key, value) VALUES('ended', '0')");
    // The networks table is rewritten on each open with ids from 0 up to kImNetworkCount and their
    // scheme words.
    for (int network = 0; network < kImNetworkCount; ++network) {
      db->Exec("INSERT OR REPLACE INTO networks(id, name) VALUES(" + std::to_string(network) + ", '" +
               ImSchemeWord(static_cast<TImNetwork>(network)) + "')");
    }
    db->Exec("COMMIT");
  } catch (...) {
    try {
      db->Exec("ROLLBACK");
    } catch (...) {
    }
    throw;
  }
  // From here the connection belongs to the writer; this thread no longer touches it.
  writer_ = std::make_unique<TWriter>(std::move(db), fault_);
  writer_->Start();
}

TJournalFile::~TJournalFile() { Close(true); }

void TJournalFile::Post(TRecord record) {
  // After Close or the first fault, records are dropped without reaching the writer.
  if (closed_.load() || fault_.load() != TJournalFault::None) return;
  writer_->Post(std::move(record));
}

void TJournalFile::PageQueued(std::string_view siteUrl, std::string_view page) {
  TRecord record;
  record.Kind = TRecord::TKind::Queued;
  record.Site = siteUrl;
  record.Page = page;
  Post(std::move(record));
}

void TJournalFile::PageDone(std::string_view siteUrl, std::string_view page, std::vector<TJournalFinding> findings) {
  TRecord record;
  record.Kind = TRecord::TKind::Done;
  record.Site = siteUrl;
  record.Page = page;
  record.Findings = std::move(findings);
  Post(std::move(record));
}

void TJournalFile::SiteChanged(const TJournalSite &site) {
  TRecord record;
  record.Kind = TRecord::TKind::Site;
  record.Row = site;
  // Pages travel in Queued and Done records, so a site record carries only the site's columns.
  record.Row.Done.clear();
  record.Row.Queued.clear();
  Post(std::move(record));
}

void TJournalFile::MarkEnded(bool ended) {
  TRecord record;
  record.Kind = TRecord::TKind::Ended;
  record.Ended = ended;
  Post(std::move(record));
}

bool TJournalFile::Flush() {
  // After Close there is no writer to wait for; only the fault state is reported.
  if (closed_.load()) return fault_.load() == TJournalFault::None;
  return writer_->Flush();
}

void TJournalFile::Close(bool wait) {
  // Set before stopping, so records posted from now on are dropped while the writer still writes
  // its queue.
  closed_.store(true);
  writer_->Stop(wait);
}

namespace {

// Whether the journal marks its walk as ended, once its format is known (a
// file of another format, or of none, is damaged).
bool EndedMark(TJournalDatabase &db) {
  TJournalStatement format(db, "SELECT value FROM walk WHERE key = 'format'");
  // A missing format row, or one of another version, makes the whole file read as damaged.
  if (!format.Step() || format.Text(0) != kFormatVersion) throw EJournalDb(TJournalFault::Damaged, "format");
  format.Reset();
  TJournalStatement ended(db, "SELECT value FROM walk WHERE key = 'ended'");
  // A missing "ended" row reads as not ended.
  return ended.Step() && ended.Text(0) == "1";
}

}  // namespace

bool TJournalFile::ReadEnded(const std::string &path) {
  try {
    // Opened without creating, so an absent file fails as Missing; a lock is waited for up to 2000
    // ms.
    TJournalDatabase db(path, false, 2000);
    return EndedMark(db);
  } catch (const EJournalDb &error) {
    // As Read: a file that opens but holds no journal tables reads as damaged.
    if (error.Fault() == TJournalFault::Unwritable) throw EJournalDb(TJournalFault::Damaged, error.what());
    throw;
  }
}

TJournalContent TJournalFile::Read(const std::string &path) {
  TJournalContent content;
  try {
    TJournalDatabase db(path, false, 2000);
    content.Ended = EndedMark(db);
    // Maps each site's row id to its position in content.Sites, so pages and findings can find
    // their site.
    std::unordered_map<std::int64_t, std::size_t> siteIndex;
    TJournalStatement sites(db, R"sql(
      SELECT id, url, level, state, status, links_found, pages_added, pages_scanned, items_found, pages_rejected,
             item_pages_rejected, items_rejected, min_response, avg_response, max_response, options
      FROM sites ORDER BY id)sql");
    while (sites.Step()) {
      TJournalSite site;
      site.Url = sites.Text(1);
      // The stored integers are narrowed to the in-memory field types.
      site.Level = static_cast<std::uint8_t>(sites.Int(2));
      site.State = SiteStateFromCode(static_cast<int>(sites.Int(3)));
      site.StatusDetail = sites.Text(4);
      TWalkCounters &c = site.Counters;
      c.LinksFound = static_cast<std::int32_t>(sites.Int(5));
      c.PagesAdded = static_cast<std::int32_t>(sites.Int(6));
      c.PagesScanned = static_cast<std::int32_t>(sites.Int(7));
      c.ItemsFound = static_cast<std::int32_t>(sites.Int(8));
      c.PagesRejected = static_cast<std::int32_t>(sites.Int(9));
      c.ItemPagesRejected = static_cast<std::int32_t>(sites.Int(10));
      c.ItemsRejected = static_cast<std::int32_t>(sites.Int(11));
      c.MinResponseTime = static_cast<std::int32_t>(sites.Int(12));
      c.AvgResponseTime = static_cast<std::int32_t>(sites.Int(13));
      c.MaxResponseTime = static_cast<std::int32_t>(sites.Int(14));
      site.Options = sites.Text(15);
      siteIndex.emplace(sites.Int(0), content.Sites.size());
      content.Sites.push_back(std::move(site));
    }
    TJournalStatement pages(db, "SELECT site, url, done FROM pages ORDER BY id");
    while (pages.Step()) {
      const auto found = siteIndex.find(pages.Int(0));
      // A page whose site row is absent is skipped.
      if (found == siteIndex.end()) continue;
      TJournalSite &site = content.Sites[found->second];
      (pages.Int(2) != 0 ? site.Done : site.Queued).push_back(pages.Text(1));
    }
    TJournalStatement findings(db, R"sql(
      SELECT i.identifier, i.network, f.page, f.site FROM findings f JOIN identifiers i ON i.id = f.identifier
      ORDER BY f.id)sql");
    while (findings.Step()) {
      const auto network = findings.Int(1);
      const auto site = siteIndex.find(findings.Int(3));
      // The range check keeps the cast to TImNetwork within the enumeration; a finding whose site
      // is absent is skipped too.
      if (network < 0 || network >= kImNetworkCount || site == siteIndex.end()) continue;
      content.Findings.push_back({findings.Text(0), findings.Text(2), static_cast<TImNetwork>(network)});
      // FindingSites runs parallel to Findings: entry i is the position in Sites of finding i's
      // site.
      content.FindingSites.push_back(site->second);
    }
  } catch (const EJournalDb &error) {
    // A file that opens but holds no journal tables reads as damaged.
    if (error.Fault() == TJournalFault::Unwritable) throw EJournalDb(TJournalFault::Damaged, error.what());
    throw;
  }
  return content;
}

}  // namespace skimbolt
