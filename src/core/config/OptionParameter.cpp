/*
 * Moves one option parameter between memory and the settings hive, under its group key and name,
 * by the kind of its value. LoadValue reads into Value when the stored value exists and has the
 * right kind; otherwise it writes the in-memory value out instead. SaveValue reports whether the
 * write succeeded.
 */
#include "config/OptionParameter.h"

#include "platform/HiveKey.h"
#include "platform/SettingsHive.h"

namespace skimbolt {

void TOptionParameter::LoadValue(TSettingsHive &hive) {
  THiveKey key(hive);
  // A missing key or value seeds the hive with the value already in memory.
  if (!key.OpenKey(Key, false) || !key.ValueExists(Name)) {
    SaveValue(hive);
    return;
  }
  bool read = false;
  switch (Kind()) {
    case TOptionKind::Integer:
      if (const auto value = key.ReadInteger(Name)) Value = *value, read = true;
      break;
    case TOptionKind::Boolean:
      if (const auto value = key.ReadBool(Name)) Value = *value, read = true;
      break;
    case TOptionKind::String:
      if (auto value = key.ReadString(Name)) Value = std::move(*value), read = true;
      break;
  }
  // A value of another kind is treated as missing.
  if (!read) SaveValue(hive);
}

bool TOptionParameter::SaveValue(TSettingsHive &hive) const {
  THiveKey key(hive);
  if (!key.OpenKey(Key, true)) return false;
  switch (Kind()) {
    case TOptionKind::Integer: return key.WriteInteger(Name, std::get<std::int32_t>(Value));
    case TOptionKind::Boolean: return key.WriteBool(Name, std::get<bool>(Value));
    case TOptionKind::String: return key.WriteString(Name, std::get<std::string>(Value));
  }
  return false;
}

}  // namespace skimbolt
