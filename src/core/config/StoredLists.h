#pragma once
// Storage of plain string lists and rule lists in the settings hive.
//
// A list is kept in one key: entry i (1-based) is the string value named by
// the list's code followed by i written with at least three digits ("RE001",
// "RE002", ...; a plain list has no code: "001", "002", ...). Reading stops at
// the first number that is missing, so entries after a gap are not read;
// entries past 999 are written ("RE1000") but never read back.
//
// A rule list is kept column by column: the column with code X of a list whose
// base key is B lives in the key B + "\" + X, in the order RE, NAF, NAE, COF,
// COE, AT, AU, WB, ML, EN.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/rules/ManagedRegEx.h"

namespace skimbolt {

class TSettingsHive;

// Entries read back by LoadStringList at most.
inline constexpr std::size_t kStoredListMaxRead = 999;

// Name of entry `number` (1-based) of a list with code `code`.
std::string StoredListValueName(std::string_view code, std::size_t number);

// Deletes the target key (key, or key + "\" + code when a code is given) with
// everything in it, creates it again and writes every entry. False when the
// key cannot be created (nothing is written then).
bool SaveStringList(TSettingsHive &hive, const std::vector<std::string> &list, std::string_view key,
                    std::string_view code = {});

// Replaces `list` with the stored entries. When the target key does not
// exist, the list's current contents are stored first (SaveStringList); when
// it still cannot be opened, the list is left unchanged. A value of another
// kind than a string ends the list like a missing one.
void LoadStringList(TSettingsHive &hive, std::vector<std::string> &list, std::string_view key,
                    std::string_view code = {});

// The ten columns of `rules` below `baseKey`.
bool SaveRuleList(TSettingsHive &hive, const TManagedRegEx &rules, std::string_view baseKey);

struct TRuleListLoad {
  // Columns other than EN came back shorter than RE and were padded with the
  // values a fresh rule has there.
  bool ColumnsPadded = false;
};

// Loads the ten columns of `rules` from below `baseKey` (each column as
// LoadStringList), then repairs the list: NormaliseRuleList (EN padded with
// "1", system rules enabled) and PadRuleColumns for other short columns.
TRuleListLoad LoadRuleList(TSettingsHive &hive, TManagedRegEx &rules, std::string_view baseKey);

}  // namespace skimbolt
