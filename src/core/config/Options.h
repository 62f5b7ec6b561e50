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

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/OptionEnvironment.h"
#include "config/OptionParameter.h"

namespace skimbolt {

class TSettingsHive;

class TOptions {
 public:
  TOptions() = default;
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

 protected:
  TOptionParameter &AddParameterInMemory(std::string key, std::string name, TOptionValue defaultValue);
  // Registers every setting in store order, replacing any held before. With a
  // hive, each parameter is loaded from it (LoadValue) as soon as it is
  // appended, so a default computed from another setting sees its loaded value.
  void RegisterParameters(TSettingsHive *hive);

  TOptionEnvironment environment_;

 private:
  std::vector<std::unique_ptr<TOptionParameter>> parameters_;
};

}  // namespace skimbolt
