/*
 * Registers every program setting as a named parameter and, in Load, brings them up from the
 * settings hive. Load reads the hive file, then lets the recent lists and upper-layer steps read
 * their keys. Each parameter then reads its value as it is registered, and out-of-range integers
 * fall back to defaults. The rule lists are filled and checked, and everything is saved back.
 * SaveOptions deletes an older layout before writing so nothing written is lost. Lookups are
 * linear and case-insensitive, and typed access throws std::logic_error on a kind mismatch.
 */
#include "config/Options.h"

#include <stdexcept>

#include "platform/AsciiText.h"
#include "analysis/rules/DefaultRuleLists.h"
#include "analysis/rules/RuleLists.h"
#include "config/OptionRanges.h"
#include "catalog/MessageCatalog.h"
#include "config/OptionDefinitions.h"
#include "config/OptionKeys.h"
#include "analysis/filetypes/ExtensionManager.h"
#include "config/StoredLists.h"
#include "platform/HiveNode.h"

namespace skimbolt {
namespace {

const char *KindName(TOptionKind kind) {
  switch (kind) {
    case TOptionKind::Integer: return "integer";
    case TOptionKind::Boolean: return "boolean";
    case TOptionKind::String: return "string";
  }
  return "?";
}

// Rule lists in the order they are loaded and saved (after the two plain lists).
constexpr int kStoredRuleListOrder[] = {3, 4, 5, 6, 7, 11, 12, 1, 2};

std::string StoredRuleListKey(int number) {
  const TRuleListInfo &info = RuleListInfo(number);
  return std::string(RuleListBaseKey(info.Base)) + std::string(info.SubKey);
}

std::string ScanningListKey(std::string_view subKey) { return std::string(kScanningOptionsKey) + std::string(subKey); }

void LowerCaseAscii(std::string &text) { text = LowerAsciiText(text); }

// The message names the parameter, its kind and the kind asked for, e.g. "option ThreadsMax is of
// kind integer, not boolean".
[[noreturn]] void ThrowKindMismatch(const TOptionParameter &parameter, TOptionKind wanted) {
  throw std::logic_error("option " + parameter.Name + " is of kind " + KindName(parameter.Kind()) + ", not " +
                         KindName(wanted));
}

}  // namespace

// Defined here, where TExtensionManager is a complete type: the header only forward-declares it,
// and delete needs the full definition.
void TExtensionManagerDeleter::operator()(TExtensionManager *manager) const { delete manager; }

// The recent lists start without a hive so that RecentSessions() and RecentUrls() can be
// dereferenced on a store that never loads, such as CreateDefaults().
TOptions::TOptions()
    : recentSessions_(std::make_unique<TMRUList>(nullptr, std::string(kRecentSessionsKey))),
      recentUrls_(std::make_unique<TMRHList>(nullptr, std::string(kRecentUrlsKey))) {}

TOptions::~TOptions() = default;

TOptionsLoadResult TOptions::Load(const TOptionsSource &source) {
  TOptionsLoadResult result;
  // Objects built on the previous hive are released before hive_ is replaced below, so none
  // outlives the hive it was given a pointer to. Parameters are dropped so that a second Load
  // starts from nothing.
  extensions_.reset();
  recentSessions_.reset();
  recentUrls_.reset();
  parameters_.clear();

  // Processor masks and the other machine facts behind some defaults.
  environment_ = source.Environment ? *source.Environment : TOptionEnvironment::Current();

  hive_ = std::make_unique<TSettingsHive>(source.HiveFolder);
  result.HiveLoad = hive_->Load();

  // The recent lists read their keys.
  recentSessions_ = std::make_unique<TMRUList>(hive_.get(), std::string(kRecentSessionsKey));
  recentSessions_->Load();
  recentUrls_ = std::make_unique<TMRHList>(hive_.get(), std::string(kRecentUrlsKey));
  recentUrls_->Load();
  // The lists of the layers above (the hybrid-text-file templates under
  // kHybridTextFileKey), which the store cannot see: they read their keys now.
  for (IOptionsLoadStep *step : source.LoadSteps)
    if (step != nullptr) step->LoadFromHive(*hive_);

  // Every setting, read at once; a missing or unreadable value is written
  // with its default.
  RegisterParameters();
  // Both check-list settings are lower-cased in memory right after registration, and the save at
  // the end of Load stores the lowered text.
  for (std::string_view name : {"AcceptedPrototypes", "AcceptedTypes"}) LowerCaseAscii(std::get<std::string>(GetParameter(name).Value));
  for (const auto &parameter : parameters_) {
    const auto *value = std::get_if<std::int32_t>(&parameter->Value);
    const auto range = OptionRangeOf(parameter->Name);
    // Only integers with a listed range are checked. Example: a stored ThreadsMax of 0 is outside
    // {1, 1000}, so ("ThreadsMax", 0) is reported and the default is restored; the final save
    // writes it back.
    if (value == nullptr || !range || range->Contains(*value)) continue;
    result.RefusedValues.emplace_back(parameter->Name, *value);
    parameter->Value = parameter->Default;
  }

  // Built-in lists, then the stored ones over them.
  lists_ = source.Lists != nullptr ? source.Lists : &ProgramRuleLists();
  // Defaults are built first and the stored lists loaded over them. Invalid rules are refused
  // afterwards so that stored rules are checked too.
  BuildDefaultRuleLists(*lists_);
  result.PaddedRuleLists = LoadLists();
  result.RefusedRules = RefuseInvalidRules(*lists_);

  // The file-type catalogue.
  extensions_.reset(TExtensionManager::Create(*hive_, kExtensionManagerKey).release());

  // Read after the range pass, so a stored value outside 0..1 has already been replaced by the
  // default.
  SetCurrentLanguage(GetInt("Language"));

  // Checked before saving because SaveOptions deletes the product key, which holds the older
  // layout's key.
  result.Migrated = hive_->KeyExists(kOldProxyKey);
  result.HiveSave = SaveOptions(true);
  return result;
}

bool TOptions::MigrateOlderLayout() {
  // Dropping the whole product key removes the old layout in one step; the caller must then write
  // everything back.
  if (!hive_->KeyExists(kOldProxyKey)) return false;
  hive_->DeleteKey(kProductKey);
  return true;
}

THiveReport TOptions::SaveOptions(bool withLists) {
  // A store without a hive (CreateDefaults) has nothing to write and reports success.
  if (hive_ == nullptr) {
    THiveReport report;
    report.Outcome = THiveOutcome::Saved;
    return report;
  }
  // Everything below the product key goes when the older layout is dropped, so
  // everything is written back, whatever the caller asked.
  const bool migrated = MigrateOlderLayout();
  // Runs after MigrateOlderLayout; in the other order, the delete would erase the values just
  // written.
  for (const auto &parameter : parameters_) parameter->SaveValue(*hive_);
  if (withLists || migrated) SaveLists();
  recentUrls_->Save();
  // After a migration the recent-session list is saved too, and its report stands for the file
  // write.
  if (migrated) return recentSessions_->Save();  // also writes the file
  return hive_->Save();
}

std::vector<int> TOptions::LoadLists() {
  std::vector<int> padded;
  if (hive_ == nullptr || lists_ == nullptr) return padded;
  LoadStringList(*hive_, lists_->MimeTypes, ScanningListKey(kMimeTypesSubKey));
  LoadStringList(*hive_, lists_->Extensions, ScanningListKey(kExtensionsSubKey));
  // Example: if only rule list 5 comes back with columns of unequal length, the result is {5}.
  // Numbers follow kStoredRuleListOrder, not ascending order.
  for (int number : kStoredRuleListOrder)
    if (LoadRuleList(*hive_, lists_->List(number), StoredRuleListKey(number)).ColumnsPadded) padded.push_back(number);
  return padded;
}

void TOptions::SaveLists() {
  if (hive_ == nullptr || lists_ == nullptr) return;
  SaveStringList(*hive_, lists_->MimeTypes, ScanningListKey(kMimeTypesSubKey));
  SaveStringList(*hive_, lists_->Extensions, ScanningListKey(kExtensionsSubKey));
  for (int number : kStoredRuleListOrder) SaveRuleList(*hive_, lists_->List(number), StoredRuleListKey(number));
}

std::unique_ptr<TOptions> TOptions::CreateDefaults(const TOptionEnvironment &environment) {
  auto options = std::make_unique<TOptions>();
  options->environment_ = environment;
  options->RegisterParameters();
  return options;
}

void TOptions::RegisterParameters() {
  parameters_.clear();
  for (const TOptionDefinition &definition : OptionDefinitions()) {
    std::int32_t factor = 0;
    // This default derives from a setting registered earlier, so that setting must come before it
    // in OptionDefinitions(); otherwise GetInt throws EUnkonwnOptionParameter. With a hive, it
    // sees the loaded value rather than the default.
    if (definition.Computed == TComputedDefault::AdaptativeFactorUsed) factor = GetInt(kAdaptativeFactorName);
    AddParameter(std::string(OptionGroupKey(definition.Group)), std::string(definition.Name),
                 ComputeDefault(definition, environment_, factor));
  }
}

TOptionParameter &TOptions::AddParameter(std::string key, std::string name, TOptionValue defaultValue) {
  TOptionParameter &parameter = AddParameterInMemory(std::move(key), std::move(name), std::move(defaultValue));
  // Reading at once lets later registrations whose defaults depend on this setting see its stored
  // value.
  if (hive_ != nullptr) parameter.LoadValue(*hive_);
  return parameter;
}

TOptionParameter &TOptions::AddParameterInMemory(std::string key, std::string name, TOptionValue defaultValue) {
  parameters_.push_back(std::make_unique<TOptionParameter>(std::move(key), std::move(name), std::move(defaultValue)));
  return *parameters_.back();
}

TOptionParameter *TOptions::FindParameter(std::string_view name) {
  for (const auto &parameter : parameters_)
    if (HiveNamesEqual(parameter->Name, name)) return parameter.get();
  return nullptr;
}

const TOptionParameter *TOptions::FindParameter(std::string_view name) const {
  return const_cast<TOptions *>(this)->FindParameter(name);
}

TOptionParameter &TOptions::GetParameter(std::string_view name) {
  if (TOptionParameter *parameter = FindParameter(name)) return *parameter;
  throw EUnkonwnOptionParameter(std::string(name));
}

const TOptionParameter &TOptions::GetParameter(std::string_view name) const {
  return const_cast<TOptions *>(this)->GetParameter(name);
}

void TOptions::SetParameter(std::string_view name, TOptionValue value) {
  TOptionParameter &parameter = GetParameter(name);
  // Only the kind is checked, not the range from OptionRanges.h. The value stays in memory until
  // the next save.
  if (KindOf(value) != parameter.Kind()) ThrowKindMismatch(parameter, KindOf(value));
  parameter.Value = std::move(value);
}

bool TOptions::GetBool(std::string_view name) const {
  const TOptionParameter &parameter = GetParameter(name);
  if (parameter.Kind() != TOptionKind::Boolean) ThrowKindMismatch(parameter, TOptionKind::Boolean);
  return std::get<bool>(parameter.Value);
}

std::int32_t TOptions::GetInt(std::string_view name) const {
  const TOptionParameter &parameter = GetParameter(name);
  if (parameter.Kind() != TOptionKind::Integer) ThrowKindMismatch(parameter, TOptionKind::Integer);
  return std::get<std::int32_t>(parameter.Value);
}

const std::string &TOptions::GetString(std::string_view name) const {
  const TOptionParameter &parameter = GetParameter(name);
  if (parameter.Kind() != TOptionKind::String) ThrowKindMismatch(parameter, TOptionKind::String);
  return std::get<std::string>(parameter.Value);
}

}  // namespace skimbolt
