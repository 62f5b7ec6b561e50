#include "crawl/Frontier.h"

#include <functional>

namespace skimbolt {
namespace {

bool HttpAt(std::string_view text, std::size_t at) {
  static constexpr std::string_view kHttp = "http";
  if (text.size() - at < kHttp.size()) return false;
  for (std::size_t i = 0; i < kHttp.size(); ++i) {
    char c = text[at + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kHttp[i]) return false;
  }
  return true;
}

std::uint64_t HashOf(std::string_view text) { return std::hash<std::string_view>{}(text); }

}  // namespace

bool TFrontier::IsKnown(std::string_view url) const {
  if (url.empty()) return false;
  if (IsWholeUrl(url)) return true;
  if (HttpAt(url, 0)) {
    const auto it = tails_.lower_bound(url);
    return it != tails_.end() && tails_.key_comp().Text(*it).substr(0, url.size()) == url;
  }
  // Anything else may also run into an entry's status and separator.
  for (std::size_t i = 0; i < urls_.size(); ++i)
    if (EntryText(i).find(url) != std::string::npos) return true;
  return false;
}

void TFrontier::AddPending(std::string url) {
  urls_.push_back(std::move(url));
  taken_.push_back(false);
  pending_.push_back(urls_.size() - 1);
  IndexUrl(urls_.size() - 1);
}

void TFrontier::AddTaken(std::string url) {
  urls_.push_back(std::move(url));
  taken_.push_back(true);
  IndexUrl(urls_.size() - 1);
}

std::optional<std::string> TFrontier::TakeNext() {
  if (pending_.empty()) return std::nullopt;
  const std::size_t index = pending_.front();
  pending_.pop_front();
  taken_[index] = true;
  const std::size_t cut = urls_[index].find(kFrontierSeparator);
  if (cut != std::string::npos) {
    UnindexUrl(index);
    urls_[index].resize(cut);
    IndexUrl(index);
  }
  return urls_[index];
}

std::string TFrontier::RandomUrl(IRandomSource &random) const {
  if (urls_.empty()) return std::string();
  const auto drawn = static_cast<std::size_t>(random.Random(static_cast<std::int32_t>(urls_.size())));
  return urls_[drawn < urls_.size() ? drawn : 0];
}

std::string TFrontier::EntryText(std::size_t index) const {
  std::string entry(taken_.at(index) ? "1" : "0");
  entry += kFrontierSeparator;
  entry += urls_[index];
  return entry;
}

void TFrontier::Clear() {
  tails_.clear();
  urls_.clear();
  taken_.clear();
  pending_.clear();
  whole_.clear();
  wholeUsed_ = 0;
}

void TFrontier::IndexUrl(std::size_t index) {
  InsertWhole(index);
  const std::string &url = urls_[index];
  for (std::size_t at = 0; at < url.size(); ++at)
    if (HttpAt(url, at)) tails_.insert(TTail{static_cast<std::uint32_t>(index), static_cast<std::uint32_t>(at)});
}

void TFrontier::UnindexUrl(std::size_t index) {
  EraseWhole(index);
  const std::string &url = urls_[index];
  for (std::size_t at = 0; at < url.size(); ++at)
    if (HttpAt(url, at)) {
      // Among the tails of that text (other entries may have the same), this entry's own.
      auto [it, end] = tails_.equal_range(std::string_view(url).substr(at));
      while (it != end && (it->Entry != index || it->Offset != at)) ++it;
      if (it != end) tails_.erase(it);
    }
}

bool TFrontier::IsWholeUrl(std::string_view url) const {
  if (whole_.empty()) return false;
  const std::uint64_t hash = HashOf(url);
  const auto upper = static_cast<std::uint32_t>(hash >> 32);
  const std::size_t mask = whole_.size() - 1;
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const TWholeSlot &s = whole_[slot];
    if (s.Entry == 0) return false;
    if (s.Entry != kErased && s.Hash == upper && urls_[s.Entry - 1] == url) return true;
  }
}

void TFrontier::InsertWhole(std::size_t index) {
  // The entry is in urls_ already, so a rebuilt table holds it.
  if ((wholeUsed_ + 1) * 2 > whole_.size())
    RebuildWhole();
  else
    PlaceWhole(index);
}

void TFrontier::PlaceWhole(std::size_t index) {
  const std::uint64_t hash = HashOf(urls_[index]);
  const std::size_t mask = whole_.size() - 1;
  std::size_t slot = hash & mask;
  while (whole_[slot].Entry != 0) slot = (slot + 1) & mask;
  whole_[slot] = TWholeSlot{static_cast<std::uint32_t>(hash >> 32), static_cast<std::uint32_t>(index + 1)};
  ++wholeUsed_;
}

void TFrontier::EraseWhole(std::size_t index) {
  if (whole_.empty()) return;
  const std::uint64_t hash = HashOf(urls_[index]);
  const std::size_t mask = whole_.size() - 1;
  for (std::size_t slot = hash & mask; whole_[slot].Entry != 0; slot = (slot + 1) & mask) {
    if (whole_[slot].Entry == index + 1) {
      // Tidiness only: a slot left behind could never answer, since every hit
      // is compared with the entry's present text.
      whole_[slot].Entry = kErased;  // still counted in wholeUsed_
      return;
    }
  }
}

void TFrontier::RebuildWhole() {
  // Between a quarter and half full once rebuilt: the next rebuild comes
  // after as many insertions again as the table holds.
  std::size_t size = 64;
  while (size < (urls_.size() + 1) * 2) size *= 2;
  whole_.assign(size, TWholeSlot{});
  wholeUsed_ = 0;
  for (std::size_t index = 0; index < urls_.size(); ++index) PlaceWhole(index);
}

}  // namespace skimbolt
