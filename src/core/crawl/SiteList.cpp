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

TSiteItem &TSiteList::Add(std::unique_ptr<TSiteItem> item, std::ptrdiff_t index) {
  if (!item) throw std::invalid_argument("TSiteList::Add: no item");
  auto row = std::make_unique<TSiteRow>();
  row->Data = item.get();
  item->ListItem = row.get();
  item->RewriteRow("-");
  row->owner_ = this;
  std::size_t at = entries_.size();
  if (index >= 0 && static_cast<std::size_t>(index) < entries_.size()) at = static_cast<std::size_t>(index);
  bySiteUrl_[item->SiteURL].push_back(item.get());
  entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(at), TEntry{std::move(item), std::move(row)});
  if (observer_) observer_->SiteRowAdded(at, *entries_[at].row);
  return *entries_[at].item;
}

std::ptrdiff_t TSiteList::IndexOf(const TSiteItem *item) const {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].item.get() == item) return static_cast<std::ptrdiff_t>(i);
  }
  return -1;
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
  Unindex(*entries_[index].item);
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
  if (observer_) observer_->SiteRowRemoved(index);
}

void TSiteList::Clear() {
  for (const auto &entry : entries_) RequireNoWalker(*entry.item);
  entries_.clear();
  bySiteUrl_.clear();
  if (observer_) observer_->SiteRowsCleared();
}

void TSiteList::RowChanged(const TSiteRow &row) {
  if (observer_) observer_->SiteRowChanged(row);
}

}  // namespace skimbolt
