#pragma once
// One walk journal file: the session's sites with their level, state and
// counters, the pages of every site (queued or done) and every identifier
// with its network and the pages it was found on, kept in an SQLite database
// in write-ahead-log mode. The tables are described in the README, for users
// who query them with the sqlite3 shell.
//
// Writing. Records are handed over from any thread (walkers, the main
// thread) into a queue and written by a writer thread of the journal's own,
// one transaction per batch, at most every kWriteInterval: a walker never
// waits for the disk. A record is written whole or not at all; records are
// written in the order they were handed over (see crawl/WalkJournal.h).
//
// Faults. A journal that cannot be written (disk full, locked by another
// program, damaged) stops writing at once and keeps the fault: the records
// handed over afterwards are dropped, and the walk goes on without a
// journal. The owner reads Fault() and tells the user.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "crawl/SiteState.h"
#include "crawl/WalkCounters.h"
#include "crawl/WalkJournal.h"
#include "journal/JournalDatabase.h"

namespace skimbolt {

// One site of a journal.
struct TJournalSite {
  std::string Url;  // the start address (the site item's URL)
  std::uint8_t Level = 0;
  TSiteState State = ssQueued;
  std::string StatusDetail;
  TWalkCounters Counters;
  std::string Options;  // the site's own walking options (JournalSiteOptions.h)
  // Read back only: the pages walked and the pages still queued, in the order
  // they were queued.
  std::vector<std::string> Done;
  std::vector<std::string> Queued;
  bool operator==(const TJournalSite &) const = default;
};

// Everything a journal holds, read back.
struct TJournalContent {
  std::vector<TJournalSite> Sites;            // in the order they were added
  std::vector<TJournalFinding> Findings;      // in the order they were made
  std::vector<std::size_t> FindingSites;      // the site (index in Sites) of each finding
  bool Ended = false;                         // the walk ended (or was stopped) normally
};

struct TJournalLimits {
  // Longest the journal may grow, in database pages of 4 KiB; 0: no limit
  // but the disk's. A journal that reaches it is full like a full disk.
  std::int64_t MaxPages = 0;
  // How long another program's lock on the file is waited for.
  std::chrono::milliseconds BusyWait{2000};
};

class TJournalFile final : public IWalkJournal {
 public:
  // At most one transaction per interval: the cost of a commit is spread over
  // every record of the interval.
  static constexpr std::chrono::milliseconds kWriteInterval{250};

  // A journal at `path` for a walk: created when missing; with `fresh`, a
  // journal already there is emptied (a new walk), otherwise it is kept and
  // written on (a walk that goes on). Throws EJournalDb.
  TJournalFile(const std::string &path, bool fresh, TJournalLimits limits = {});
  // Writes what was handed over and closes the file.
  ~TJournalFile() override;
  TJournalFile(const TJournalFile &) = delete;
  TJournalFile &operator=(const TJournalFile &) = delete;

  // Reads the whole journal at `path`; throws EJournalDb (Missing, Locked,
  // Damaged).
  static TJournalContent Read(const std::string &path);
  // Whether the journal's walk ended (TJournalContent::Ended), without
  // reading its sites and findings; throws EJournalDb as Read does for a
  // file that is no journal or cannot be opened.
  static bool ReadEnded(const std::string &path);

  // ---- Records (any thread) ----
  void PageQueued(std::string_view siteUrl, std::string_view page) override;
  void PageDone(std::string_view siteUrl, std::string_view page, std::vector<TJournalFinding> findings) override;
  // The site's row, added or brought up to date (Done and Queued unused).
  void SiteChanged(const TJournalSite &site);
  // Whether the walk ended (a journal of a walk that did not end is offered
  // for restoring).
  void MarkEnded(bool ended);

  // Waits until every record handed over so far is written (or the journal
  // failed). True when written.
  bool Flush();
  // Writes what is left and stops the writer; later records are dropped.
  // Without `wait`, the writer finishes on its own (the last write and the
  // checkpoint stay off the caller's thread); destruction waits for it.
  void Close(bool wait = true);

  const std::string &Path() const noexcept { return path_; }
  // None while the journal works.
  TJournalFault Fault() const noexcept { return fault_.load(); }

 private:
  class TWriter;
  struct TRecord;
  void Post(TRecord record);

  std::string path_;
  std::atomic<TJournalFault> fault_{TJournalFault::None};
  std::atomic<bool> closed_{false};
  std::unique_ptr<TWriter> writer_;
};

}  // namespace skimbolt
