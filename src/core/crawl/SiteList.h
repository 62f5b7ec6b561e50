#pragma once
// The session's sites: an ordered list of site items, each with its row. The
// list owns the items and the rows; a list view shows the rows and follows
// the changes through an observer. Main thread only.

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
  virtual void SiteRowAdded(std::size_t index, const TSiteRow &row) = 0;
  virtual void SiteRowChanged(const TSiteRow &row) = 0;
  virtual void SiteRowRemoved(std::size_t index) = 0;
  virtual void SiteRowsCleared() = 0;
};

class TSiteList {
 public:
  TSiteList() = default;
  ~TSiteList();
  TSiteList(const TSiteList &) = delete;
  TSiteList &operator=(const TSiteList &) = delete;

  // Adds the item with a new row at the end (`index` -1 or beyond the end) or
  // before the row at `index`; the row is filled from the item ("-" as
  // scanned page). Returns the item.
  TSiteItem &Add(std::unique_ptr<TSiteItem> item, std::ptrdiff_t index = -1);

  std::size_t Count() const noexcept { return entries_.size(); }
  TSiteItem &Item(std::size_t index) { return *entries_.at(index).item; }
  const TSiteItem &Item(std::size_t index) const { return *entries_.at(index).item; }
  TSiteRow &Row(std::size_t index) { return *entries_.at(index).row; }
  const TSiteRow &Row(std::size_t index) const { return *entries_.at(index).row; }
  // Index of the item, or -1.
  std::ptrdiff_t IndexOf(const TSiteItem *item) const;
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

  void Unindex(const TSiteItem &item);

  std::vector<TEntry> entries_;
  // SiteURL -> the items that have it, in no particular order.
  std::unordered_map<std::string, std::vector<TSiteItem *>> bySiteUrl_;
  ISiteListObserver *observer_ = nullptr;
};

}  // namespace skimbolt
