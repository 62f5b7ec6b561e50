/*
 * Implements the registry-style accessor as a thin layer over the hive and its nodes. OpenKey
 * records the opened key as a list of stored names plus the node's Id. Every value operation first
 * calls Current, which walks those names down from the root again and accepts the node only if its
 * Id still matches. No node pointer is kept between calls, so a deleted subtree or a reloaded hive
 * makes reads give nothing and writes give false, instead of reaching a destroyed node.
 */
#include "platform/HiveKey.h"

#include "platform/SettingsHive.h"

namespace skimbolt {

bool THiveKey::OpenKey(std::string_view path, bool canCreate) {
  // Cleared before the lookup so that a failed open leaves no current key, never the one opened
  // before.
  CloseKey();
  THiveNode *node = canCreate ? hive_->CreateKey(path) : hive_->FindKey(path);
  if (!node) return false;
  // Remember the stored spelling of every name on the way.
  path_.clear();
  // The hive returns only the node, so the path is walked again from the root. FindSubKey matches
  // folded names and Name gives the stored spelling, which is what path_ records.
  const THiveNode *walk = &hive_->Root();
  for (const auto &segment : SplitHivePath(path)) {
    walk = walk->FindSubKey(segment);
    path_.push_back(walk->Name());
  }
  keyId_ = node->Id();
  return true;
}

void THiveKey::CloseKey() {
  path_.clear();
  keyId_ = 0;
}

THiveNode *THiveKey::Current() const {
  // 0 never names a node, because node ids are handed out starting from 1.
  if (keyId_ == 0) return nullptr;
  THiveNode *node = &hive_->Root();
  for (const auto &segment : path_) {
    node = node->FindSubKey(segment);
    if (!node) return nullptr;
  }
  // A node found under the same names but with another Id is a key created after the opened one
  // was deleted, and it counts as no key.
  return node->Id() == keyId_ ? node : nullptr;
}

std::string THiveKey::CurrentPath() const { return Current() ? JoinHivePath(path_) : std::string(); }

bool THiveKey::KeyExists(std::string_view path) const { return hive_->KeyExists(path); }
bool THiveKey::CreateKey(std::string_view path) { return hive_->CreateKey(path) != nullptr; }
bool THiveKey::DeleteKey(std::string_view path) { return hive_->DeleteKey(path); }

bool THiveKey::ValueExists(std::string_view name) const {
  const THiveNode *node = Current();
  return node && node->ValueExists(name);
}

std::optional<THiveValueKind> THiveKey::GetDataType(std::string_view name) const {
  const THiveNode *node = Current();
  return node ? node->ValueKind(name) : std::nullopt;
}

std::optional<std::string> THiveKey::ReadString(std::string_view name) const {
  const THiveNode *node = Current();
  return node ? node->ReadString(name) : std::nullopt;
}

std::optional<std::int32_t> THiveKey::ReadInteger(std::string_view name) const {
  const THiveNode *node = Current();
  return node ? node->ReadInteger(name) : std::nullopt;
}

std::optional<bool> THiveKey::ReadBool(std::string_view name) const {
  // Reads an integer value only; a string value such as "1" gives std::nullopt, not true.
  auto number = ReadInteger(name);
  if (!number) return std::nullopt;
  return *number != 0;
}

std::optional<THiveBytes> THiveKey::ReadBinary(std::string_view name) const {
  const THiveNode *node = Current();
  return node ? node->ReadBinary(name) : std::nullopt;
}

bool THiveKey::WriteString(std::string_view name, std::string_view value) {
  THiveNode *node = Current();
  if (!node) return false;
  node->WriteString(name, value);
  return true;
}

bool THiveKey::WriteInteger(std::string_view name, std::int32_t value) {
  THiveNode *node = Current();
  if (!node) return false;
  node->WriteInteger(name, value);
  return true;
}

bool THiveKey::WriteBool(std::string_view name, bool value) { return WriteInteger(name, value ? 1 : 0); }

bool THiveKey::WriteBinary(std::string_view name, std::span<const std::uint8_t> value) {
  THiveNode *node = Current();
  if (!node) return false;
  node->WriteBinary(name, value);
  return true;
}

bool THiveKey::DeleteValue(std::string_view name) {
  THiveNode *node = Current();
  return node && node->DeleteValue(name);
}

std::vector<std::string> THiveKey::GetValueNames() const {
  const THiveNode *node = Current();
  return node ? node->ValueNames() : std::vector<std::string>();
}

std::vector<std::string> THiveKey::GetKeyNames() const {
  const THiveNode *node = Current();
  return node ? node->SubKeyNames() : std::vector<std::string>();
}

}  // namespace skimbolt
