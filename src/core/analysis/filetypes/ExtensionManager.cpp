#include "analysis/filetypes/ExtensionManager.h"

#include "analysis/filetypes/BuiltinExtensions.h"
#include "analysis/filetypes/ExtensionCategories.h"
#include "catalog/MessageCatalog.h"
#include "catalog/MessageIds.h"
#include "platform/SettingsHive.h"
#include "text/Utf8Text.h"

namespace skimbolt {

std::string TFileTypeChoice::Text() const { return GetCatalogText(TextId); }

std::unique_ptr<TExtensionManager> TExtensionManager::Create(TSettingsHive &hive, std::string_view baseKey) {
  std::unique_ptr<TExtensionManager> manager(new TExtensionManager(std::string(baseKey)));
  for (const TExtensionCategory &category : kExtensionCategories) {
    auto list = std::make_unique<TExtensionList>(manager->baseKey_ + std::string(category.SubKey), category.Code,
                                                 category.DisplayTextId);
    if (list->Load(hive, BuiltinExtensions(category.Code))) ++manager->builtCount_;
    manager->categories_.push_back(std::move(list));
  }
  return manager;
}

const TExtensionList *TExtensionManager::Category(int index) const {
  if (index < 0 || index >= CategoryCount()) return nullptr;
  return categories_[static_cast<std::size_t>(index)].get();
}

std::string TExtensionManager::CategoryCode(int index) const {
  const TExtensionList *list = Category(index);
  return list == nullptr ? std::string() : list->Name();
}

std::string TExtensionManager::CategoryText(int index) const {
  const TExtensionList *list = Category(index);
  return list == nullptr ? std::string("-") : GetCatalogText(list->DisplayTextId());
}

const TExtensionList *TExtensionManager::FindCategory(std::string_view code) const {
  const std::string wanted = Utf8LowerCase(code);
  for (const auto &list : categories_) {
    if (list->Name() == wanted) return list.get();
  }
  return nullptr;
}

std::vector<TFileTypeChoice> TExtensionManager::FileTypeChoices() const {
  std::vector<TFileTypeChoice> choices;
  choices.reserve(categories_.size() + 2);
  choices.push_back({std::string(kUntypedChoiceCode), msg::UntypedDirectory});
  choices.push_back({std::string(kUnknownChoiceCode), msg::UnknownType});
  for (const auto &list : categories_) choices.push_back({list->Name(), list->DisplayTextId()});
  return choices;
}

}  // namespace skimbolt
