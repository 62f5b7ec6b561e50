/*
 * Keeps the site dialog's recent URLs in memory, reads and rewrites them as numbered string values
 * under one hive key, and picks the image shown next to each URL. Unlike the sessions list, Add
 * leaves an already-known URL where it is instead of moving it to the front, and Save leaves
 * writing the hive file to the caller.
 */
#include "config/RecentUrls.h"

#include <algorithm>
#include <cstdio>

#include "catalog/MessageCatalog.h"
#include "catalog/MessageIds.h"
#include "platform/HiveKey.h"
#include "platform/HiveNode.h"
#include "platform/SettingsHive.h"

namespace skimbolt {

std::string RecentUrlValueName(std::size_t n) {
  char text[32];
  // %03zu pads to three digits, so entry 7 is "URL007" and entry 199 is "URL199".
  std::snprintf(text, sizeof text, "URL%03zu", n);
  return text;
}

int RecentUrlIconIndex(std::string_view url, std::string_view placeholder) {
  const std::string lower = HiveFoldName(url);
  if (lower.empty()) return 1;
  // Both sides are folded before comparing, so the bare scheme or the placeholder in any letter
  // case gets image 0.
  if (lower == "http://" || lower == HiveFoldName(placeholder)) return 0;
  int base = 1;
  const auto has = [&lower](std::string_view part) { return lower.find(part) != std::string::npos; };
  // The tests run in this order and look for the text anywhere in the URL, not only at its end; a
  // URL containing both ".pdf" and ".htm" gets 11.
  if (has(".pdf")) base = 11;
  else if (has(".htm")) base = 9;
  else if (has(".asp")) base = 7;
  else if (has(".php")) base = 5;
  else if (has(".log") || has(".txt")) base = 3;
  return lower.starts_with("https://") ? base + 1 : base;
}

TMRHList::TMRHList(TSettingsHive *hive, std::string key) : hive_(hive), key_(std::move(key)) {}

void TMRHList::Load() {
  entries_.clear();
  if (hive_ == nullptr) return;
  THiveKey key(*hive_);
  if (!key.OpenKey(key_, true)) return;
  for (std::size_t n = 0; n < kMaxCount; ++n) {
    auto value = key.ReadString(RecentUrlValueName(n));
    // An empty value ends the list just as a missing one does.
    if (!value || value->empty()) break;
    entries_.push_back(std::move(*value));
  }
}

void TMRHList::Save() {
  if (hive_ == nullptr) return;
  THiveKey key(*hive_);
  if (key.KeyExists(key_)) key.DeleteKey(key_);
  if (!key.OpenKey(key_, true)) return;
  for (std::size_t n = 0; n < entries_.size(); ++n) key.WriteString(RecentUrlValueName(n), entries_[n]);
}

void TMRHList::Add(std::string_view url) {
  // A URL that is already listed keeps its current position.
  if (std::find(entries_.begin(), entries_.end(), url) != entries_.end()) return;
  entries_.insert(entries_.begin(), std::string(url));
  if (entries_.size() > kMaxCount) entries_.resize(kMaxCount);
}

std::size_t TMRHList::IndexOf(std::string_view url) {
  auto it = std::find(entries_.begin(), entries_.end(), url);
  if (it == entries_.end()) {
    // A missing URL is inserted at the front, and trimming removes only the last entry, so in that
    // case the index returned is 0.
    Add(url);
    it = std::find(entries_.begin(), entries_.end(), url);
  }
  return static_cast<std::size_t>(it - entries_.begin());
}

std::string TMRHList::Item(std::size_t index) const { return index < entries_.size() ? entries_[index] : std::string(); }

void TMRHList::RemovePlaceholder() {
  if (entries_.empty()) return;
  // The multiple-selection text is fetched in the language current at call time, so a placeholder
  // stored while another language was active stays in the list.
  if (entries_.front() == "http://" || entries_.front() == GetCatalogText(msg::MultipleSelection))
    entries_.erase(entries_.begin());
}

int TMRHList::IconIndex(std::size_t index) const {
  return RecentUrlIconIndex(Item(index), GetCatalogText(msg::MultipleSelection));
}

}  // namespace skimbolt
