#pragma once
// Registry-style access to the settings hive, for code that opens a key and
// reads or writes its values by name.
//
// Paths are always taken from the root of the hive ("\Software\Tarnwick" and
// "Software\Tarnwick" name the same key). An accessor remembers the key it
// opened, not its path: once that key (or a parent) is deleted, or the hive is
// loaded again, the accessor has no current key even if a key of the same path
// is created later; reads then give nothing and writes fail. A failed OpenKey
// also leaves the accessor without a current key, so that writes cannot land
// in a previously opened key by mistake.
//
// Main thread only, like the hive.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/HiveNode.h"

namespace skimbolt {

class TSettingsHive;

class THiveKey {
 public:
  explicit THiveKey(TSettingsHive &hive) : hive_(&hive) {}

  // Opens the key at `path`, creating it (with its parents) when `canCreate`.
  bool OpenKey(std::string_view path, bool canCreate);
  void CloseKey();
  // True while the opened key still exists.
  bool HasCurrentKey() const { return Current() != nullptr; }
  // Path of the opened key with the stored spelling of its names ("\" for
  // the root); empty when there is no current key.
  std::string CurrentPath() const;

  // Keys by path from the root, independent of the current key.
  bool KeyExists(std::string_view path) const;
  bool CreateKey(std::string_view path);
  bool DeleteKey(std::string_view path);

  // Values of the current key. Reads give std::nullopt when there is no
  // current key, no such value, or a value of another kind. ReadBool reads an
  // integer value (non-zero is true); WriteBool writes the integer 1 or 0.
  bool ValueExists(std::string_view name) const;
  std::optional<THiveValueKind> GetDataType(std::string_view name) const;
  std::optional<std::string> ReadString(std::string_view name) const;
  std::optional<std::int32_t> ReadInteger(std::string_view name) const;
  std::optional<bool> ReadBool(std::string_view name) const;
  std::optional<THiveBytes> ReadBinary(std::string_view name) const;
  // False when there is no current key.
  bool WriteString(std::string_view name, std::string_view value);
  bool WriteInteger(std::string_view name, std::int32_t value);
  bool WriteBool(std::string_view name, bool value);
  bool WriteBinary(std::string_view name, std::span<const std::uint8_t> value);
  bool DeleteValue(std::string_view name);
  // Names in stored order; empty without a current key.
  std::vector<std::string> GetValueNames() const;
  std::vector<std::string> GetKeyNames() const;

 private:
  THiveNode *Current() const;

  TSettingsHive *hive_;
  std::vector<std::string> path_;
  std::uint64_t keyId_ = 0;  // 0: no key opened
};

}  // namespace skimbolt
