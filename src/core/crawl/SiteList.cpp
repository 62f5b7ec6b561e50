#include "crawl/SiteList.h"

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
  for (auto &entry : entries_) {
    if (entry.item->SiteURL == siteUrl) return entry.item.get();
  }
  return nullptr;
}

void TSiteList::RequireNoWalker(const TSiteItem &item) {
  if (item.Walker) throw std::logic_error("TSiteList: a walker still runs this site");
}

void TSiteList::Remove(std::size_t index) {
  RequireNoWalker(*entries_.at(index).item);
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
  if (observer_) observer_->SiteRowRemoved(index);
}

void TSiteList::Clear() {
  for (const auto &entry : entries_) RequireNoWalker(*entry.item);
  entries_.clear();
  if (observer_) observer_->SiteRowsCleared();
}

void TSiteList::RowChanged(const TSiteRow &row) {
  if (observer_) observer_->SiteRowChanged(row);
}

}  // namespace skimbolt
