#pragma once
// A thin layer over the SQLite library for the walk journal: a connection and
// its prepared statements, with every failure turned into an EJournalDb that
// carries its kind (disk full, locked by another program, not a journal or
// damaged, cannot be written). Nothing else of the program names the library.
//
// Threading: a connection and its statements are used by one thread at a
// time (the journal's writer, or the main thread while it reads a journal).

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace skimbolt {

// Why a journal could not be read or written.
enum class TJournalFault : std::uint8_t {
  None = 0,
  Full = 1,        // the disk (or the journal's size limit) is full
  Locked = 2,      // another program holds the file
  Damaged = 3,     // not a walk journal, or damaged
  Unwritable = 4,  // the file cannot be created or written
  Missing = 5,     // no such file (reading)
};

class EJournalDb : public std::runtime_error {
 public:
  EJournalDb(TJournalFault fault, const std::string &what) : std::runtime_error(what), fault_(fault) {}
  TJournalFault Fault() const noexcept { return fault_; }

 private:
  TJournalFault fault_;
};

class TJournalDatabase;

class TJournalStatement {
 public:
  TJournalStatement() = default;
  TJournalStatement(TJournalDatabase &db, std::string_view sql);
  ~TJournalStatement();
  TJournalStatement(TJournalStatement &&other) noexcept;
  TJournalStatement &operator=(TJournalStatement &&other) noexcept;
  TJournalStatement(const TJournalStatement &) = delete;
  TJournalStatement &operator=(const TJournalStatement &) = delete;

  // Parameters are numbered from 1; texts are copied.
  TJournalStatement &Bind(int index, std::int64_t value);
  TJournalStatement &Bind(int index, std::string_view value);
  // Runs one step: true when a row is there to read.
  bool Step();
  // Ready to run again (bindings kept until rebound).
  void Reset();
  std::int64_t Int(int column) const;
  std::string Text(int column) const;

 private:
  TJournalDatabase *db_ = nullptr;
  sqlite3_stmt *statement_ = nullptr;
};

class TJournalDatabase {
 public:
  // Opens (`create`: creates when missing) the file; throws EJournalDb.
  // `busyWaitMs` is how long a lock held by another connection is waited for.
  TJournalDatabase(const std::string &path, bool create, int busyWaitMs);
  ~TJournalDatabase();
  TJournalDatabase(const TJournalDatabase &) = delete;
  TJournalDatabase &operator=(const TJournalDatabase &) = delete;

  void Exec(std::string_view sql);
  std::int64_t LastInsertId() const;
  // Throws the EJournalDb of the result code `code` when it is an error.
  void Check(int code, std::string_view what) const;
  sqlite3 *Handle() const noexcept { return db_; }

 private:
  sqlite3 *db_ = nullptr;
};

// The kind of a library result code.
TJournalFault JournalFaultOfCode(int code);

}  // namespace skimbolt
