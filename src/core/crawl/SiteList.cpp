#include "crawl/SiteList.h"

#include <algorithm>
#include <stdexcept>

namespace skimbolt {

void TSiteRow::Changed() {
  if (owner_) owner_->RowChanged(*this);
}

TSiteList::~TSiteList() {
  // Items go before their rows: clear the back references first.
  for (auto &entry : entries_) entry.item->ListItem = nullptr;
}

TSiteItem &TSiteList::Insert(std::unique_ptr<TSiteItem> item, std::size_t at) {
  if (!item) throw std::invalid_argument("TSiteList::Add: no item");
  auto row = std::make_unique<TSiteRow>();
  row->Data = item.get();
  item->ListItem = row.get();
  item->RewriteRow("-");
  row->owner_ = this;
  row->index_ = at;
  // An append keeps every place right; an insertion shifts the rows after it.
  if (at < entries_.size()) firstStale_ = std::min(firstStale_, at);
  else if (firstStale_ == entries_.size()) firstStale_ = at + 1;
  bySiteUrl_[item->SiteURL].push_back(item.get());
  entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(at), TEntry{std::move(item), std::move(row)});
  return *entries_[at].item;
}

TSiteItem &TSiteList::Add(std::unique_ptr<TSiteItem> item, std::ptrdiff_t index) {
  std::size_t at = entries_.size();
  if (index >= 0 && static_cast<std::size_t>(index) < entries_.size()) at = static_cast<std::size_t>(index);
  // A row away from the held ones: those are told first, so that the
  // observer never sees rows it has not been told of move.
  if (heldCount_ > 0 && (at < heldFirst_ || at > heldFirst_ + heldCount_)) Announce();
  TSiteItem &added = Insert(std::move(item), at);
  Inserted(at, 1);
  return added;
}

void TSiteList::AddMany(std::vector<std::unique_ptr<TSiteItem>> items, std::ptrdiff_t index) {
  if (items.empty()) return;
  for (const auto &item : items)
    if (!item) throw std::invalid_argument("TSiteList::AddMany: no item");
  TBulkAdd bulk(*this);
  std::size_t at = entries_.size();
  if (index >= 0 && static_cast<std::size_t>(index) < entries_.size()) at = static_cast<std::size_t>(index);
  if (heldCount_ > 0 && (at < heldFirst_ || at > heldFirst_ + heldCount_)) Announce();
  entries_.reserve(entries_.size() + items.size());
  const std::size_t count = items.size();
  if (at == entries_.size()) {
    for (std::size_t i = 0; i < count; ++i) Insert(std::move(items[i]), at + i);
  } else {
    // Inserted as one block: the rows after it move once, not once per item.
    std::vector<TEntry> block;
    block.reserve(count);
    for (auto &item : items) {
      auto row = std::make_unique<TSiteRow>();
      row->Data = item.get();
      item->ListItem = row.get();
      item->RewriteRow("-");
      row->owner_ = this;
      bySiteUrl_[item->SiteURL].push_back(item.get());
      block.push_back(TEntry{std::move(item), std::move(row)});
    }
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(block.begin()),
                    std::make_move_iterator(block.end()));
    firstStale_ = std::min(firstStale_, at);
  }
  Inserted(at, count);
}

void TSiteList::Inserted(std::size_t at, std::size_t count) {
  if (bulkDepth_ > 0) {
    if (heldCount_ == 0) heldFirst_ = at;
    heldCount_ += count;
    return;
  }
  if (observer_) observer_->SiteRowsAdded(at, count);
}

void TSiteList::Announce() {
  if (heldCount_ == 0) return;
  const std::size_t first = heldFirst_;
  const std::size_t count = heldCount_;
  heldCount_ = 0;
  if (observer_) observer_->SiteRowsAdded(first, count);
}

TSiteList::TBulkAdd::TBulkAdd(TSiteList &list) : list_(list) { ++list_.bulkDepth_; }

TSiteList::TBulkAdd::~TBulkAdd() {
  if (--list_.bulkDepth_ == 0) list_.Announce();
}

void TSiteList::Renumber() const {
  for (std::size_t i = firstStale_; i < entries_.size(); ++i) entries_[i].row->index_ = i;
  firstStale_ = entries_.size();
}

std::ptrdiff_t TSiteList::IndexOf(const TSiteItem *item) const {
  if (!item || !item->ListItem || item->ListItem->owner_ != this) return kNotListed;
  const TSiteRow &row = *item->ListItem;
  if (row.index_ >= firstStale_) Renumber();
  if (row.index_ < entries_.size() && entries_[row.index_].item.get() == item)
    return static_cast<std::ptrdiff_t>(row.index_);
  return kNotListed;
}

const TSiteRow &TSiteList::AnnouncedRow(std::size_t index) const {
  if (heldCount_ > 0 && index >= heldFirst_) index += heldCount_;
  return *entries_.at(index).row;
}

TSiteItem *TSiteList::FindBySiteURL(std::string_view siteUrl) {
  // Walkers offer every link to another site here, so a large session must
  // not be scanned for each: the index answers, and only a site URL held by
  // several items (added by force) needs the scan that finds the first.
  const auto found = bySiteUrl_.find(std::string(siteUrl));
  if (found == bySiteUrl_.end()) return nullptr;
  if (found->second.size() == 1) return found->second.front();
  for (auto &entry : entries_) {
    if (entry.item->SiteURL == siteUrl) return entry.item.get();
  }
  return nullptr;
}

void TSiteList::Unindex(const TSiteItem &item) {
  const auto found = bySiteUrl_.find(item.SiteURL);
  if (found == bySiteUrl_.end()) return;
  std::erase(found->second, &item);
  if (found->second.empty()) bySiteUrl_.erase(found);
}

void TSiteList::RequireNoWalker(const TSiteItem &item) {
  if (item.Walker) throw std::logic_error("TSiteList: a walker still runs this site");
}

void TSiteList::Remove(std::size_t index) {
  RequireNoWalker(*entries_.at(index).item);
  Announce();
  Unindex(*entries_[index].item);
  entries_[index].item->ListItem = nullptr;
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
  firstStale_ = std::min(firstStale_, index);
  if (observer_) observer_->SiteRowRemoved(index);
}

void TSiteList::Clear() {
  for (const auto &entry : entries_) RequireNoWalker(*entry.item);
  for (auto &entry : entries_) entry.item->ListItem = nullptr;
  heldCount_ = 0;
  entries_.clear();
  bySiteUrl_.clear();
  firstStale_ = 0;
  if (observer_) observer_->SiteRowsCleared();
}

void TSiteList::RowChanged(const TSiteRow &row) {
  if (!observer_) return;
  const std::ptrdiff_t index = IndexOf(row.Data);
  if (index < 0) return;
  auto at = static_cast<std::size_t>(index);
  if (heldCount_ > 0 && at >= heldFirst_) {
    // A held row is read whole when it is told.
    if (at < heldFirst_ + heldCount_) return;
    at -= heldCount_;
  }
  observer_->SiteRowChanged(at, row);
}

}  // namespace skimbolt
