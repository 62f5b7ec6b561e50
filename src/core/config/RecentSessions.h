#pragma once
// The recent-sessions list: the session files last opened or saved, most
// recent first, kept in the settings hive.
//
// Hive form, in its key: for entry n (0-based, two digits) the string value
// "MRU-F" + n holds the path and the binary value "MRU-D" + n the date (8
// bytes, a little-endian IEEE double counting days since 30 December 1899,
// the fraction being the time of day).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/SettingsHive.h"

namespace skimbolt {

class TMRU {
 public:
  std::string Path;
  double Date = 0;  // days since 1899-12-30, local time; 0 when unknown
};

class TMRUList {
 public:
  static constexpr std::size_t kMaxCount = 16;

  // A list kept under `key` of `hive` (not owned; may be null for a list kept
  // in memory only). Nothing is read until Load.
  TMRUList(TSettingsHive *hive, std::string key);

  // Opens the key, creating it, and reads the entries n = 0..15, stopping at
  // the first n whose path or date value is missing; an entry whose values
  // cannot be read (another kind, a date of another size) is skipped and
  // reading goes on. Marks the list changed.
  void Load();
  // Deletes the key with its values, creates it again and writes every entry;
  // marks the list changed. Then writes the hive's file; returns that report
  // (a list without hive reports Saved).
  THiveReport Save();

  // Moves the entry whose path equals `path` to the front, or inserts a new
  // entry (path, date 0) there; keeps 16 entries. Paths are compared exactly:
  // two paths that differ only in letter case are two files.
  void Add(std::string_view path);
  // Add, then the front entry takes the file's last-write time (0 when the
  // file cannot be read); saves the list.
  THiveReport Touch(std::string_view path);
  // Keeps only the first entry; saves the list.
  THiveReport KeepFirst();

  std::size_t Count() const { return entries_.size(); }
  // The entry, or null when the index is out of range.
  const TMRU *Item(std::size_t index) const;

  // Set by Load, Save and every change; the main window clears it when it has
  // rebuilt its recent-sessions pane.
  bool Changed = false;
  const std::string &Key() const { return key_; }

 private:
  TSettingsHive *hive_;
  std::string key_;
  std::vector<TMRU> entries_;
};

// Value names of entry n (0-based).
std::string RecentSessionPathName(std::size_t n);
std::string RecentSessionDateName(std::size_t n);

// A date as 8 little-endian bytes of an IEEE double, and back (no value for
// another size or a value that is not a finite number).
std::vector<std::uint8_t> EncodeRecentSessionDate(double date);
bool DecodeRecentSessionDate(const std::vector<std::uint8_t> &bytes, double &date);

// Days since 30 December 1899 of a point in time given in seconds since the
// Unix epoch, in local time.
double DaysSince1899(std::int64_t unixSeconds);
// The file's last-write time as DaysSince1899; 0 when it cannot be read.
double FileDate(const std::string &path);

}  // namespace skimbolt
