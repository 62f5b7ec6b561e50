#pragma once
// The recent-URL list offered by the site dialog: URLs most recent first, at
// most 200, kept in the settings hive as string values "URL000", "URL001", ...

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace skimbolt {

class TSettingsHive;

class TMRHList {
 public:
  static constexpr std::size_t kMaxCount = 200;

  // A list kept under `key` of `hive` (not owned; may be null for a list kept
  // in memory only). Nothing is read until Load.
  TMRHList(TSettingsHive *hive, std::string key);

  // Opens the key, creating it, and reads "URL000" onwards, stopping at the
  // first value that is missing, empty or not a string.
  void Load();
  // Deletes the key, creates it again and writes every entry. The hive's file
  // is written by the caller (the options store saves the list with the options).
  void Save();

  // An entry equal to `url` (letter case counts) leaves the list unchanged;
  // otherwise the URL goes to the front and entries past the 200th are dropped.
  void Add(std::string_view url);
  // Index of the entry equal to `url`; when there is none, the URL is added first.
  std::size_t IndexOf(std::string_view url);
  std::size_t Count() const { return entries_.size(); }
  // The URL, or the empty text when the index is out of range.
  std::string Item(std::size_t index) const;
  // Deletes the first entry when it is "http://" or the current language's
  // multiple-selection text.
  void RemovePlaceholder();
  // Image index of an entry for the site dialog's URL box.
  int IconIndex(std::size_t index) const;

  const std::string &Key() const { return key_; }

 private:
  TSettingsHive *hive_;
  std::string key_;
  std::vector<std::string> entries_;
};

// Value name of entry n (0-based): "URL" and three digits.
std::string RecentUrlValueName(std::size_t n);

// The image index of a URL (see TMRHList::IconIndex); `placeholder` is the
// multiple-selection text of the current language.
int RecentUrlIconIndex(std::string_view url, std::string_view placeholder);

}  // namespace skimbolt
