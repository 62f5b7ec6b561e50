#pragma once
// One category of the file-type catalogue: its hive key, its code, the catalog
// id of its display text and its ordered list of entries.
//
// An entry is a one-character flag ("1" or "0"; nothing in the program reads
// it), "/", and an extension without its dot, in lower case: "1/bmp".
//
// Storage: the key holds the entries as string values "0001", "0002", ... in
// list order. Loading reads them in order up to the first missing name.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace skimbolt {

class TSettingsHive;

class TExtensionList {
 public:
  // Value names have four digits: "0001" to "9999". A list never holds more.
  static constexpr std::size_t kMaxEntries = 9999;

  // `key`: full hive path of the category's key; `name` is stored in lower case.
  TExtensionList(std::string key, std::string_view name, int displayTextId);

  const std::string &Key() const noexcept { return key_; }
  const std::string &Name() const noexcept { return name_; }
  int DisplayTextId() const noexcept { return displayTextId_; }
  const std::vector<std::string> &Entries() const noexcept { return entries_; }

  // Appends `entry` in lower case unless it is a duplicate: an entry already
  // in the list whose text after its flag begins with "/" + the new extension.
  // This is a prefix test: once "1/abc" is present, "1/a", "1/ab" and "0/abc"
  // are dropped. Also refuses an entry that is not a flag, "/" and a non-empty
  // extension, and any entry once the list is full. True when appended.
  bool Add(std::string_view entry);
  void Clear() noexcept { entries_.clear(); }

  // Value name of the entry at 0-based `index`: "0001" for 0.
  static std::string ValueName(std::size_t index);

  // Loading at start: when the key does not exist, the list is built from
  // `builtin` (through Add) and stored (Store); otherwise the list is replaced
  // by the stored values (Read). Returns true when the built-in list was used.
  bool Load(TSettingsHive &hive, const std::vector<std::string> &builtin);
  // Replaces the list by the values of the key: "0001", "0002", ... in order,
  // stopping at the first missing name. A value of another kind than string
  // under one of those names is skipped. Texts are taken as stored. A missing
  // key gives an empty list.
  void Read(const TSettingsHive &hive);
  // Deletes the key, creates it again and writes every entry. False when the
  // key cannot be created.
  bool Store(TSettingsHive &hive) const;

 private:
  std::string key_;
  std::string name_;
  int displayTextId_;
  std::vector<std::string> entries_;
};

}  // namespace skimbolt
