#pragma once
// The options store: every setting of the program, read and written by name.
//
//   GetParameter(name)       the parameter, case-insensitive; throws EUnkonwnOptionParameter
//   SetParameter(name, v)    in memory only; the hive is written at the next save.
//                            A value of another kind than the parameter's is a
//                            programming error and throws std::logic_error
//   GetBool / GetInt / GetString(name)
//                            typed reads; a kind mismatch is a programming error
//                            and throws std::logic_error
//
// CreateDefaults() gives a store holding every setting at its default, with no
// hive behind it (for tests and tools that need settings but no persistence).
//
// Load() is the start-up of the real store: it reads the settings hive (a
// damaged file is set aside by the hive and the store starts from defaults;
// the report says so), registers every setting from it, loads the stored
// lists into the program's rule lists (a rule that does not compile is
// disabled and reported, a stored value outside its range is set back to its
// default and reported), creates the recent lists and the
// file-type catalogue, sets the interface language and writes everything back
// (a first start therefore writes every value and list). SaveOptions() writes
// the settings (and the lists when asked) and then the hive's file.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/rules/RuleValidation.h"
#include "config/OptionEnvironment.h"
#include "config/OptionParameter.h"
#include "config/RecentSessions.h"
#include "config/RecentUrls.h"
#include "platform/SettingsHive.h"

namespace skimbolt {

class TRuleLists;
class TExtensionManager;

struct TExtensionManagerDeleter {
  void operator()(TExtensionManager *manager) const;
};

// A list kept in the settings hive by a layer above the store (the
// hybrid-text-file templates): Load() has it read its key at the start of
// loading, right after the recent lists. Not owned.
class IOptionsLoadStep {
 public:
  virtual ~IOptionsLoadStep() = default;
  virtual void LoadFromHive(const TSettingsHive &hive) = 0;
};

// Where Load() reads from.
struct TOptionsSource {
  // Folder of the settings hive; empty for its default location.
  std::string HiveFolder;
  // Rule lists to fill; null for the program-wide lists (ProgramRuleLists()).
  TRuleLists *Lists = nullptr;
  // Facts for the machine-dependent defaults; unset for the running process's.
  std::optional<TOptionEnvironment> Environment;
  // Lists of the layers above, read from the hive during loading.
  std::vector<IOptionsLoadStep *> LoadSteps;
};

struct TOptionsLoadResult {
  // Reading the hive file. Problem is not None when the user must be told
  // (a damaged file set aside, ...): catalog text with Path as its %s.
  THiveReport HiveLoad;
  // Writing it back at the end of loading (Problem likewise).
  THiveReport HiveSave;
  // Numbers (1..17) of stored rule lists whose columns came back with
  // different lengths and were padded.
  std::vector<int> PaddedRuleLists;
  // Stored whole-number settings outside the values they accept (see
  // OptionRanges.h): each was set back to its default. Name and stored value.
  std::vector<std::pair<std::string, std::int32_t>> RefusedValues;
  // Enabled rules whose pattern does not compile: each was disabled.
  std::vector<TRefusedRule> RefusedRules;
  // The hive held settings of the older layout (a "Proxy" key below the
  // product key): the product key was rewritten in the current layout.
  bool Migrated = false;
};

class TOptions {
 public:
  TOptions();
  TOptions(const TOptions &) = delete;
  TOptions &operator=(const TOptions &) = delete;
  virtual ~TOptions();

  // Every setting at its default, in store order; nothing is read or written.
  static std::unique_ptr<TOptions> CreateDefaults(const TOptionEnvironment &environment = TOptionEnvironment::Current());

  TOptionParameter &GetParameter(std::string_view name);
  const TOptionParameter &GetParameter(std::string_view name) const;
  // Null when no parameter has that name (case-insensitive).
  TOptionParameter *FindParameter(std::string_view name);
  const TOptionParameter *FindParameter(std::string_view name) const;
  void SetParameter(std::string_view name, TOptionValue value);

  bool GetBool(std::string_view name) const;
  std::int32_t GetInt(std::string_view name) const;
  const std::string &GetString(std::string_view name) const;

  const std::vector<std::unique_ptr<TOptionParameter>> &Parameters() const { return parameters_; }

  // Processor masks taken when the store was built.
  const TProcessorMasks &ProcessorMasks() const { return environment_.Masks; }

  // Start-up loading (see the top of this file). Replaces whatever the store
  // held. Never throws for hive contents.
  TOptionsLoadResult Load(const TOptionsSource &source = {});
  // Writes every setting, the stored lists when `withLists`, and the recent-URL
  // list, then the hive's file; returns the file's report. When the hive holds
  // the older layout, the product key is deleted first and everything below it
  // (settings, lists and both recent lists) is written back. A store without
  // hive writes nothing and reports Saved.
  THiveReport SaveOptions(bool withLists);
  // The two plain lists and the nine stored rule lists, in their fixed order.
  // LoadLists returns the numbers of rule lists whose columns were padded.
  std::vector<int> LoadLists();
  void SaveLists();

  // The hive behind the store; null for CreateDefaults().
  TSettingsHive *Hive() { return hive_.get(); }
  // The rule lists the store loads and saves; null for CreateDefaults().
  TRuleLists *RuleLists() { return lists_; }
  TMRUList &RecentSessions() { return *recentSessions_; }
  TMRHList &RecentUrls() { return *recentUrls_; }
  // The file-type catalogue created at load; null before (and for CreateDefaults()).
  TExtensionManager *ExtensionCatalogue() { return extensions_.get(); }

 protected:
  TOptionParameter &AddParameterInMemory(std::string key, std::string name, TOptionValue defaultValue);
  // AddParameterInMemory, then the value is read from the store's hive at once
  // (LoadValue: a missing or unreadable value is written with the default).
  TOptionParameter &AddParameter(std::string key, std::string name, TOptionValue defaultValue);
  // Registers every setting in store order with AddParameter, replacing any
  // held before; a default computed from another setting sees its loaded value.
  void RegisterParameters();

  TOptionEnvironment environment_;

 private:
  bool MigrateOlderLayout();

  // Declared first: destroyed last, after the lists that point to it.
  std::unique_ptr<TSettingsHive> hive_;
  std::vector<std::unique_ptr<TOptionParameter>> parameters_;
  TRuleLists *lists_ = nullptr;
  std::unique_ptr<TMRUList> recentSessions_;
  std::unique_ptr<TMRHList> recentUrls_;
  // Hybrid-text-file template list: created here at load once that list exists.
  std::unique_ptr<TExtensionManager, TExtensionManagerDeleter> extensions_;
};

}  // namespace skimbolt
