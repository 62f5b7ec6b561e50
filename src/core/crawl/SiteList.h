#pragma once
// The session's sites: an ordered list of site items, each with its row. The
// list owns the items and the rows; a list view shows the rows and follows
// the changes through an observer. Main thread only.
//
// Adding in bulk. Opening a session, pasting and importing add thousands of
// rows in one step; a view told about each row would re-lay itself out as
// often. While a TBulkAdd is open, rows added next to each other are held
// back from the observer and told in one SiteRowsAdded when it closes. Until
// then the observer sees the list as it was before them: AnnouncedCount and
// AnnouncedRow answer with the held rows left out, and their changes are not
// told (their texts are read when they are announced). Any other change
// (removal, clearing, a row added elsewhere) first announces what is held.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "crawl/SiteItem.h"
#include "crawl/SiteRow.h"

namespace skimbolt {

// Told about every change, on the main thread, right after it.
class ISiteListObserver {
 public:
  virtual ~ISiteListObserver() = default;
  // `count` rows now stand at `first` and after.
  virtual void SiteRowsAdded(std::size_t first, std::size_t count) = 0;
  // The texts of the row at `index` changed.
  virtual void SiteRowChanged(std::size_t index, const TSiteRow &row) = 0;
  virtual void SiteRowRemoved(std::size_t index) = 0;
  virtual void SiteRowsCleared() = 0;
};

// As an insertion row: after the last row.
inline constexpr std::ptrdiff_t kAppendRow = -1;
// The index of an item that is not in the list.
inline constexpr std::ptrdiff_t kNotListed = -1;

class TSiteList {
 public:
  TSiteList() = default;
  ~TSiteList();
  TSiteList(const TSiteList &) = delete;
  TSiteList &operator=(const TSiteList &) = delete;

  // Adds the item with a new row at the end (`index` kAppendRow or beyond the end) or
  // before the row at `index`; the row is filled from the item ("-" as
  // scanned page). Returns the item.
  TSiteItem &Add(std::unique_ptr<TSiteItem> item, std::ptrdiff_t index = kAppendRow);
  // Adds every item in order at `index` (as Add) and tells the observer once.
  void AddMany(std::vector<std::unique_ptr<TSiteItem>> items, std::ptrdiff_t index = kAppendRow);

  // Holds back the observer's notifications of added rows until the last
  // open one closes (see the top of this file). Bulk adds nest.
  class TBulkAdd {
   public:
    explicit TBulkAdd(TSiteList &list);
    ~TBulkAdd();
    TBulkAdd(const TBulkAdd &) = delete;
    TBulkAdd &operator=(const TBulkAdd &) = delete;

   private:
    TSiteList &list_;
  };

  std::size_t Count() const noexcept { return entries_.size(); }
  TSiteItem &Item(std::size_t index) { return *entries_.at(index).item; }
  const TSiteItem &Item(std::size_t index) const { return *entries_.at(index).item; }
  TSiteRow &Row(std::size_t index) { return *entries_.at(index).row; }
  const TSiteRow &Row(std::size_t index) const { return *entries_.at(index).row; }
  // Index of the item, or kNotListed. Constant time for a listed item (its row knows
  // its place), once the places after an insertion have been renumbered.
  std::ptrdiff_t IndexOf(const TSiteItem *item) const;

  // The list as its observer has been told it: rows held back by an open
  // bulk add are left out.
  std::size_t AnnouncedCount() const noexcept { return entries_.size() - heldCount_; }
  const TSiteRow &AnnouncedRow(std::size_t index) const;
  // The first item whose SiteURL equals `siteUrl` exactly, or null. Answered
  // from an index: an item's SiteURL must not change while it is listed.
  TSiteItem *FindBySiteURL(std::string_view siteUrl);

  // Removal of an item that a walker still runs is refused (std::logic_error).
  void Remove(std::size_t index);
  void Clear();

  // Not owned; set to null before the observer goes away.
  void SetObserver(ISiteListObserver *observer) { observer_ = observer; }

 private:
  friend class TSiteRow;
  struct TEntry {
    std::unique_ptr<TSiteItem> item;
    std::unique_ptr<TSiteRow> row;
  };
  void RowChanged(const TSiteRow &row);
  static void RequireNoWalker(const TSiteItem &item);
  // Puts the item and its new row at `at` without telling the observer.
  TSiteItem &Insert(std::unique_ptr<TSiteItem> item, std::size_t at);
  // Rows [at, at + count) were inserted: tells the observer, or holds them
  // back while a bulk add is open.
  void Inserted(std::size_t at, std::size_t count);
  // Tells the observer about the rows held back.
  void Announce();
  void Renumber() const;

  void Unindex(const TSiteItem &item);

  std::vector<TEntry> entries_;
  // SiteURL -> the items that have it, in no particular order.
  std::unordered_map<std::string, std::vector<TSiteItem *>> bySiteUrl_;
  ISiteListObserver *observer_ = nullptr;
  // Rows at and after this index may carry a stale place (TSiteRow::index_).
  mutable std::size_t firstStale_ = 0;
  int bulkDepth_ = 0;
  // The rows held back by the open bulk add: [heldFirst_, heldFirst_ + heldCount_).
  std::size_t heldFirst_ = 0;
  std::size_t heldCount_ = 0;
};

}  // namespace skimbolt
