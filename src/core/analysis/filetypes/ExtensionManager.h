#pragma once
// The file-type catalogue: twenty-two categories of file extensions (web
// files, fonts, bitmap images, ...), each with a display text and a list of
// extensions, kept in the settings hive below one base key (normally
// kExtensionManagerKey of config/OptionKeys.h).
//
// Created once at start, right after the options are loaded, and kept until
// the program ends. Creation loads every category (TExtensionList::Load): a
// category whose key is missing gets its built-in list, which is written to
// the hive at once; the others load what is stored. The hive is changed in
// memory only: saving the file is the caller's business. Nothing else reads
// or writes the lists afterwards; the dialogs only use the codes and display
// texts, through FileTypeChoices.
//
// Main thread only, like the hive.
//
//   auto manager = TExtensionManager::Create(hive, kExtensionManagerKey);
//   for (const TFileTypeChoice &c : manager->FileTypeChoices()) ... c.Code, c.Text() ...

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/filetypes/ExtensionList.h"

namespace skimbolt {

class TSettingsHive;

// One item of a file-type check list: its code (ticked codes form
// "AcceptedTypes") and the catalog id of its text.
struct TFileTypeChoice {
  std::string Code;
  int TextId = 0;
  // The catalog text in the current language.
  std::string Text() const;
};

class TExtensionManager {
 public:
  // Builds the twenty-two categories in catalogue order below `baseKey` and
  // loads each one from `hive`.
  static std::unique_ptr<TExtensionManager> Create(TSettingsHive &hive, std::string_view baseKey);

  TExtensionManager(const TExtensionManager &) = delete;
  TExtensionManager &operator=(const TExtensionManager &) = delete;

  const std::string &BaseKey() const noexcept { return baseKey_; }
  int CategoryCount() const noexcept { return static_cast<int>(categories_.size()); }
  // Code of the category at `index` (0-based), "" out of range.
  std::string CategoryCode(int index) const;
  // Display text in the current language, "-" for an index out of range.
  std::string CategoryText(int index) const;
  // nullptr out of range.
  const TExtensionList *Category(int index) const;
  // The category with that code (letter case ignored), or nullptr.
  const TExtensionList *FindCategory(std::string_view code) const;
  // How many categories got their built-in list at creation.
  int BuiltCategoryCount() const noexcept { return builtCount_; }

  // The items of a file-type check list, in order: "dir" (untyped /
  // directory), "unknown" (unknown type), then one per category.
  std::vector<TFileTypeChoice> FileTypeChoices() const;

 private:
  explicit TExtensionManager(std::string baseKey) : baseKey_(std::move(baseKey)) {}

  std::string baseKey_;
  std::vector<std::unique_ptr<TExtensionList>> categories_;
  int builtCount_ = 0;
};

}  // namespace skimbolt
