/*
 * Wraps one SQLite connection and the statements prepared on it, so that every failing result code
 * becomes an EJournalDb carrying a TJournalFault. The connection turns on extended result codes,
 * so Check and JournalFaultOfCode look only at the low byte, the primary code. Each statement
 * keeps a pointer to its TJournalDatabase for Check, so the database must outlive its statements.
 * Step resets a statement after its last row or an error, so the same prepared statement can be
 * bound and run again.
 */
#include "journal/JournalDatabase.h"

#include <sqlite3.h>

#include <utility>

namespace skimbolt {

TJournalFault JournalFaultOfCode(int code) {
  // Extended codes keep the primary code in the low byte, so a busy or locked variant still maps
  // to Locked here.
  switch (code & 0xFF) {
    case SQLITE_FULL: return TJournalFault::Full;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return TJournalFault::Locked;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT: return TJournalFault::Damaged;
    default: return TJournalFault::Unwritable;
  }
}

TJournalDatabase::TJournalDatabase(const std::string &path, bool create, int busyWaitMs) {
  // No library mutex is taken, since a connection and its statements are used by one thread at a
  // time.
  const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
  const int code = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
  if (code != SQLITE_OK) {
    // The open call can hand back a handle even when it fails; its message is read before the
    // handle is closed.
    const std::string message = db_ ? sqlite3_errmsg(db_) : "open";
    sqlite3_close(db_);
    db_ = nullptr;
    // The library cannot open the file: when creating, that means it cannot be written; when only
    // opening, the file is missing.
    const TJournalFault fault =
        (code & 0xFF) == SQLITE_CANTOPEN ? (create ? TJournalFault::Unwritable : TJournalFault::Missing)
                                         : JournalFaultOfCode(code);
    throw EJournalDb(fault, message);
  }
  // This is why every code is masked with 0xFF before it is compared.
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, busyWaitMs);
}

// The _v2 close defers the real close until any statements still open are finalized.
TJournalDatabase::~TJournalDatabase() { sqlite3_close_v2(db_); }

void TJournalDatabase::Check(int code, std::string_view what) const {
  const int primary = code & 0xFF;
  // Row and done results count as success, so Step can pass its codes through Check.
  if (primary == SQLITE_OK || primary == SQLITE_ROW || primary == SQLITE_DONE) return;
  throw EJournalDb(JournalFaultOfCode(code), std::string(what) + ": " + sqlite3_errmsg(db_));
}

void TJournalDatabase::Exec(std::string_view sql) {
  // The view is copied to get the NUL-terminated text the library needs; the text may hold several
  // statements.
  const std::string text(sql);
  Check(sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr), text);
}

std::int64_t TJournalDatabase::LastInsertId() const { return sqlite3_last_insert_rowid(db_); }

TJournalStatement::TJournalStatement(TJournalDatabase &db, std::string_view sql) : db_(&db) {
  // The length is passed, so the view needs no NUL; the persistent flag suits statements reused
  // for the life of the connection.
  db.Check(sqlite3_prepare_v3(db.Handle(), sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                              &statement_, nullptr),
           sql);
}

TJournalStatement::~TJournalStatement() { sqlite3_finalize(statement_); }

TJournalStatement::TJournalStatement(TJournalStatement &&other) noexcept
    : db_(other.db_), statement_(std::exchange(other.statement_, nullptr)) {}

TJournalStatement &TJournalStatement::operator=(TJournalStatement &&other) noexcept {
  if (this != &other) {
    sqlite3_finalize(statement_);
    db_ = other.db_;
    statement_ = std::exchange(other.statement_, nullptr);
  }
  return *this;
}

TJournalStatement &TJournalStatement::Bind(int index, std::int64_t value) {
  db_->Check(sqlite3_bind_int64(statement_, index, value), "bind");
  return *this;
}

TJournalStatement &TJournalStatement::Bind(int index, std::string_view value) {
  // SQLITE_TRANSIENT makes the library copy the text, so the view may end once Bind returns.
  db_->Check(sqlite3_bind_text64(statement_, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8),
             "bind");
  return *this;
}

bool TJournalStatement::Step() {
  const int code = sqlite3_step(statement_);
  if (code == SQLITE_ROW) return true;
  if (code == SQLITE_DONE) {
    // Resetting after the last row readies the statement for its next run without a Reset call.
    sqlite3_reset(statement_);
    return false;
  }
  // The reset comes before Check throws, so a failed statement is not left mid-run.
  sqlite3_reset(statement_);
  db_->Check(code, "step");
  return false;
}

void TJournalStatement::Reset() { sqlite3_reset(statement_); }

std::int64_t TJournalStatement::Int(int column) const { return sqlite3_column_int64(statement_, column); }

std::string TJournalStatement::Text(int column) const {
  const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement_, column));
  // A NULL column gives no text and reads as an empty string; the byte count is read after the
  // text so that it matches it.
  return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))) : std::string();
}

}  // namespace skimbolt
