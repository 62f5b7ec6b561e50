#include "analysis/filetypes/ExtensionList.h"

#include "platform/HiveKey.h"
#include "platform/SettingsHive.h"
#include "text/Utf8Text.h"
#include "text/Padding.h"

#include <cstdint>
#include <utility>

namespace skimbolt {

TExtensionList::TExtensionList(std::string key, std::string_view name, int displayTextId)
    : key_(std::move(key)), name_(Utf8LowerCase(name)), displayTextId_(displayTextId) {}

bool TExtensionList::Add(std::string_view entry) {
  if (entry.size() < 3 || entry[1] != '/' || entries_.size() >= kMaxEntries) return false;
  const std::string lowered = Utf8LowerCase(entry);
  const std::string_view tail = std::string_view(lowered).substr(1);  // "/ext"
  for (const std::string &existing : entries_) {
    if (existing.size() >= 1 + tail.size() && existing.compare(1, tail.size(), tail) == 0) return false;
  }
  entries_.push_back(lowered);
  return true;
}

std::string TExtensionList::ValueName(std::size_t index) {
  return ZeroPad(static_cast<std::int64_t>(index) + 1, 4);
}

bool TExtensionList::Load(TSettingsHive &hive, const std::vector<std::string> &builtin) {
  if (hive.KeyExists(key_)) {
    Read(hive);
    return false;
  }
  entries_.clear();
  for (const std::string &entry : builtin) Add(entry);
  Store(hive);
  return true;
}

void TExtensionList::Read(const TSettingsHive &hive) {
  entries_.clear();
  const THiveNode *key = hive.FindKey(key_);
  if (key == nullptr) return;
  for (std::size_t i = 0; i < kMaxEntries; ++i) {
    const std::string name = ValueName(i);
    if (!key->ValueExists(name)) break;
    if (auto text = key->ReadString(name)) entries_.push_back(std::move(*text));
  }
}

bool TExtensionList::Store(TSettingsHive &hive) const {
  THiveKey reg(hive);
  reg.DeleteKey(key_);
  if (!reg.OpenKey(key_, true)) return false;
  for (std::size_t i = 0; i < entries_.size() && i < kMaxEntries; ++i) {
    if (!reg.WriteString(ValueName(i), entries_[i])) return false;
  }
  reg.CloseKey();
  return true;
}

}  // namespace skimbolt
