/*
 * Keeps the recent-sessions list in memory and mirrors it into one hive key as pairs of path and
 * date values. Helpers here build the value names, pack dates into 8 bytes, and turn Unix times
 * into local day counts since 30 December 1899. The list holds nothing until Load runs. Add
 * changes memory only, while Touch, KeepFirst and Save rewrite the whole key and then the hive
 * file. Every one of these raises Changed, so the window knows to rebuild its pane.
 */
#include "config/RecentSessions.h"

#include <sys/stat.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/HiveKey.h"
#include "platform/HiveNode.h"

namespace skimbolt {
namespace {

std::string TwoDigitName(const char *prefix, std::size_t n) {
  char text[32];
  // %02zu pads to at least two digits, so entry 3 gives "MRU-F03".
  std::snprintf(text, sizeof text, "%s%02zu", prefix, n);
  return text;
}

// Days from 1970-01-01 to the civil date (proleptic Gregorian calendar).
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
  // Counting January and February as months of the previous year puts the leap day at the end of a
  // March-based year, so the day-of-year formula needs no leap test.
  year -= month <= 2;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(year - era * 400);
  // Trace for 1970-01-01: year becomes 1969, era 4, yoe 369, doy = (153*10+2)/5 + 0 = 306, doe =
  // 134685 + 92 - 3 + 306 = 135080, and 4*146097 + 135080 - 719468 = 0.
  const unsigned doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Adding this to a day count since 1970-01-01 gives the hive's day count since 1899-12-30.
constexpr std::int64_t kDaysFrom1899To1970 = 25569;

}  // namespace

std::string RecentSessionPathName(std::size_t n) { return TwoDigitName("MRU-F", n); }
std::string RecentSessionDateName(std::size_t n) { return TwoDigitName("MRU-D", n); }

std::vector<std::uint8_t> EncodeRecentSessionDate(double date) {
  // The low byte is written first, so the layout is little-endian whatever the machine's byte
  // order.
  std::uint64_t bits = std::bit_cast<std::uint64_t>(date);
  std::vector<std::uint8_t> bytes(8);
  for (auto &byte : bytes) {
    byte = static_cast<std::uint8_t>(bits & 0xFF);
    bits >>= 8;
  }
  return bytes;
}

bool DecodeRecentSessionDate(const std::vector<std::uint8_t> &bytes, double &date) {
  if (bytes.size() != 8) return false;
  std::uint64_t bits = 0;
  // Walks from byte 7 down to byte 0, so byte 0 ends up lowest, which undoes Encode.
  for (std::size_t i = 8; i-- > 0;) bits = (bits << 8) | bytes[i];
  const double value = std::bit_cast<double>(bits);
  // NaN and the infinities are refused, and the caller's date is left untouched.
  if (!std::isfinite(value)) return false;
  date = value;
  return true;
}

double DaysSince1899(std::int64_t unixSeconds) {
  const std::time_t time = static_cast<std::time_t>(unixSeconds);
  std::tm local{};
  // A time that cannot be converted to local time gives 0, the same value as an unknown date.
  if (localtime_r(&time, &local) == nullptr) return 0;
  const std::int64_t days =
      DaysFromCivil(local.tm_year + 1900LL, static_cast<unsigned>(local.tm_mon + 1), static_cast<unsigned>(local.tm_mday));
  const double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
  // Example: 12:00:00 local time on 1970-01-01 gives 0 + 25569 + 43200/86400 = 25569.5.
  return static_cast<double>(days + kDaysFrom1899To1970) + seconds / 86400.0;
}

double FileDate(const std::string &path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return 0;
  return DaysSince1899(static_cast<std::int64_t>(info.st_mtime));
}

TMRUList::TMRUList(TSettingsHive *hive, std::string key) : hive_(hive), key_(std::move(key)) {}

void TMRUList::Load() {
  entries_.clear();
  // Changed is raised even when there is no hive or the key cannot be opened, so the pane is
  // rebuilt with the now-empty list.
  Changed = true;
  if (hive_ == nullptr) return;
  THiveKey key(*hive_);
  if (!key.OpenKey(key_, true)) return;
  for (std::size_t n = 0; n < kMaxCount; ++n) {
    const std::string pathName = RecentSessionPathName(n), dateName = RecentSessionDateName(n);
    // Save writes entries from 0 with no gaps, so the first missing value marks the end of the
    // list.
    if (!key.ValueExists(pathName) || !key.ValueExists(dateName)) break;
    const auto path = key.ReadString(pathName);
    const auto bytes = key.ReadBinary(dateName);
    TMRU entry;
    if (!path || !bytes || !DecodeRecentSessionDate(*bytes, entry.Date)) continue;  // unreadable: skipped
    entry.Path = *path;
    entries_.push_back(std::move(entry));
  }
}

THiveReport TMRUList::Save() {
  Changed = true;
  THiveReport report;
  report.Outcome = THiveOutcome::Saved;
  if (hive_ == nullptr) return report;
  THiveKey key(*hive_);
  // Deleting the key first removes values at indices past the current count; Load would otherwise
  // read those stale entries back.
  if (key.KeyExists(key_)) key.DeleteKey(key_);
  if (key.OpenKey(key_, true)) {
    for (std::size_t n = 0; n < entries_.size(); ++n) {
      key.WriteString(RecentSessionPathName(n), entries_[n].Path);
      const auto bytes = EncodeRecentSessionDate(entries_[n].Date);
      key.WriteBinary(RecentSessionDateName(n), bytes);
    }
  }
  // The hive file is written even when the key could not be opened, and its report is returned.
  return hive_->Save();
}

void TMRUList::Add(std::string_view path) {
  // A path that is not yet in the list enters with date 0, meaning unknown.
  TMRU entry{std::string(path), 0};
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    // Paths differing only in letter case name different files here.
    if (it->Path == path) {
      // An entry already in the list keeps its date when it moves to the front.
      entry = std::move(*it);
      entries_.erase(it);
      break;
    }
  }
  entries_.insert(entries_.begin(), std::move(entry));
  // Inserting at the front of a full list drops the 17th entry, which is the oldest.
  if (entries_.size() > kMaxCount) entries_.resize(kMaxCount);
  Changed = true;
}

THiveReport TMRUList::Touch(std::string_view path) {
  Add(path);
  // The date is set after Add, so an entry that was already listed loses its old date to the
  // file's current one.
  entries_.front().Date = FileDate(entries_.front().Path);
  return Save();
}

THiveReport TMRUList::KeepFirst() {
  if (entries_.size() > 1) entries_.resize(1);
  return Save();
}

const TMRU *TMRUList::Item(std::size_t index) const {
  return index < entries_.size() ? &entries_[index] : nullptr;
}

}  // namespace skimbolt
