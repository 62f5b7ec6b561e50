#pragma once
// The collected identifiers: one row per identifier and network, with the
// pages it was found on. Main thread only: walkers reach RecordIm through a
// synchronous call into the main thread, so no lock is needed.

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "analysis/im/ImNetwork.h"

namespace skimbolt {

struct TImRow {
  std::string Identifier;  // in lower case (every alphabet, Utf8LowerCase)
  TImNetwork Network = TImNetwork::Msn;
  std::string Sources;     // page URLs in order of finding, joined by "|" ("|" inside one written "%7C")
  // Findings whose page could not be appended because the sources text had
  // reached TImResults::kMaxSourcesLength.
  std::size_t SourcesDropped = 0;
};

// Told about every change of the rows, on the main thread, right after it.
class IImResultsObserver {
 public:
  virtual ~IImResultsObserver() = default;
  virtual void ImRowAdded(std::size_t index, const TImRow &row) = 0;
  // A known identifier was found again (its sources may or may not have grown).
  virtual void ImRowChanged(std::size_t index, const TImRow &row) = 0;
  virtual void ImRowsCleared() = 0;
};

class TImResults {
 public:
  // Longest sources text of a row: once the next page URL would not fit, the
  // row keeps its sources and counts the finding in SourcesDropped.
  static constexpr std::size_t kMaxSourcesLength = 50000;

  TImResults() = default;
  TImResults(const TImResults &) = delete;
  TImResults &operator=(const TImResults &) = delete;

  // Records one finding of `identifier` on `network` in the page `pageUrl`.
  // True when a new row was added; false when the identifier (compared
  // ignoring ASCII case) was already known on that network, in which case the
  // page URL is appended to its sources, also when the page repeats.
  bool RecordIm(std::string_view identifier, std::string_view pageUrl, TImNetwork network);

  std::size_t Count() const noexcept { return rows_.size(); }
  // Rows in order of addition; rows are never moved or re-sorted.
  const TImRow &Row(std::size_t index) const { return rows_.at(index); }
  // Index of the row of this identifier and network, or -1.
  std::ptrdiff_t Find(std::string_view identifier, TImNetwork network) const;

  // Removes every row (a new session).
  void Clear();

  // Observers are not owned; remove one before it goes away.
  void AddObserver(IImResultsObserver *observer);
  void RemoveObserver(IImResultsObserver *observer);

 private:
  static std::string IndexKey(std::string_view lowered, TImNetwork network);
  // A copy, so an observer may add or remove observers while being told.
  std::vector<IImResultsObserver *> Observers() const { return observers_; }

  std::deque<TImRow> rows_;
  std::unordered_map<std::string, std::size_t> index_;  // IndexKey -> row
  std::vector<IImResultsObserver *> observers_;
};

}  // namespace skimbolt
