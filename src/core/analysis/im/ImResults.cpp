#include "analysis/im/ImResults.h"

#include <algorithm>

#include "text/Utf8Text.h"

namespace skimbolt {

namespace {

// "|" separates the sources of a row, so a page URL holding one is stored
// with it percent-encoded, as it may be written in a URL anyway.
std::string SourceText(std::string_view pageUrl) {
  std::string text;
  text.reserve(pageUrl.size());
  for (char c : pageUrl) {
    if (c == '|') text += "%7C";
    else text.push_back(c);
  }
  return text;
}

}  // namespace

std::string TImResults::IndexKey(std::string_view lowered, TImNetwork network) {
  // The network first, as a fixed-width prefix, so no identifier byte can
  // make two different pairs collide.
  std::string key = std::to_string(ImNetworkCode(network));
  key.push_back('\0');
  key.append(lowered);
  return key;
}

std::ptrdiff_t TImResults::Find(std::string_view identifier, TImNetwork network) const {
  const auto it = index_.find(IndexKey(Utf8LowerCase(identifier), network));
  return it == index_.end() ? -1 : static_cast<std::ptrdiff_t>(it->second);
}

bool TImResults::RecordIm(std::string_view identifier, std::string_view pageUrlText, TImNetwork network) {
  const std::string source = SourceText(pageUrlText);
  const std::string_view pageUrl = source;
  std::string lowered = Utf8LowerCase(identifier);
  auto [it, inserted] = index_.try_emplace(IndexKey(lowered, network), rows_.size());
  if (inserted) {
    rows_.push_back(TImRow{std::move(lowered), network, std::string(pageUrl), 0});
    for (IImResultsObserver *observer : Observers()) observer->ImRowAdded(it->second, rows_.back());
    return true;
  }
  TImRow &row = rows_[it->second];
  if (row.Sources.size() + 1 + pageUrl.size() <= kMaxSourcesLength) {
    row.Sources.push_back('|');
    row.Sources.append(pageUrl);
  } else {
    ++row.SourcesDropped;
  }
  for (IImResultsObserver *observer : Observers()) observer->ImRowChanged(it->second, row);
  return false;
}

void TImResults::Clear() {
  rows_.clear();
  index_.clear();
  for (IImResultsObserver *observer : Observers()) observer->ImRowsCleared();
}

void TImResults::AddObserver(IImResultsObserver *observer) {
  if (observer != nullptr && std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
    observers_.push_back(observer);
}

void TImResults::RemoveObserver(IImResultsObserver *observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

}  // namespace skimbolt
