#include "config/StoredLists.h"

#include <cstdio>

#include "analysis/rules/RuleListRepair.h"
#include "platform/HiveKey.h"
#include "platform/SettingsHive.h"
#include "text/Utf8Text.h"

namespace skimbolt {
namespace {

std::string TargetKey(std::string_view key, std::string_view code) {
  std::string target(key);
  if (!code.empty()) {
    target += '\\';
    target += code;
  }
  return target;
}

}  // namespace

std::string StoredListValueName(std::string_view code, std::size_t number) {
  char digits[24];
  std::snprintf(digits, sizeof digits, "%03zu", number);
  return std::string(code) + digits;
}

bool SaveStringList(TSettingsHive &hive, const std::vector<std::string> &list, std::string_view key,
                    std::string_view code) {
  const std::string target = TargetKey(key, code);
  THiveKey hiveKey(hive);
  if (hiveKey.KeyExists(target)) hiveKey.DeleteKey(target);
  if (!hiveKey.OpenKey(target, true)) return false;
  for (std::size_t i = 0; i < list.size(); ++i) hiveKey.WriteString(StoredListValueName(code, i + 1), list[i]);
  return true;
}

void LoadStringList(TSettingsHive &hive, std::vector<std::string> &list, std::string_view key,
                    std::string_view code) {
  const std::string target = TargetKey(key, code);
  THiveKey hiveKey(hive);
  if (!hiveKey.OpenKey(target, false)) {
    SaveStringList(hive, list, key, code);
    if (!hiveKey.OpenKey(target, false)) return;
  }
  list.clear();
  for (std::size_t i = 1; i <= kStoredListMaxRead; ++i) {
    auto value = hiveKey.ReadString(StoredListValueName(code, i));
    if (!value) break;
    // Lists saved by older versions are in their code page.
    list.push_back(StoredTextToUtf8(*value));
  }
}

bool SaveRuleList(TSettingsHive &hive, const TManagedRegEx &rules, std::string_view baseKey) {
  bool all = true;
  for (std::size_t c = 0; c < TManagedRegEx::kColumnCount; ++c)
    all = SaveStringList(hive, rules.Column(c), baseKey, TManagedRegEx::kColumnCodes[c]) && all;
  return all;
}

TRuleListLoad LoadRuleList(TSettingsHive &hive, TManagedRegEx &rules, std::string_view baseKey) {
  for (std::size_t c = 0; c < TManagedRegEx::kColumnCount; ++c)
    LoadStringList(hive, rules.Column(c), baseKey, TManagedRegEx::kColumnCodes[c]);
  TRuleListLoad result;
  NormaliseRuleList(rules);
  result.ColumnsPadded = PadRuleColumns(rules);
  return result;
}

}  // namespace skimbolt
