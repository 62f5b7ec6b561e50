#pragma once
// The options store: every setting of the program, read and written by name.
//
// Interface used across the program (kept stable; the store's implementation
// adds loading, saving and the stored lists):
//   GetParameter(name)       the parameter, case-insensitive; throws EUnkonwnOptionParameter
//   SetParameter(name, v)    in memory only; the hive is written at the next save
//   GetBool / GetInt / GetString(name)
//                            typed reads; a kind mismatch is a programming error
//                            and throws std::logic_error

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/OptionParameter.h"

namespace skimbolt {

class TOptions {
 public:
  virtual ~TOptions();

  TOptionParameter &GetParameter(std::string_view name);
  const TOptionParameter &GetParameter(std::string_view name) const;
  void SetParameter(std::string_view name, TOptionValue value);

  bool GetBool(std::string_view name) const;
  std::int32_t GetInt(std::string_view name) const;
  const std::string &GetString(std::string_view name) const;

  const std::vector<std::unique_ptr<TOptionParameter>> &Parameters() const { return parameters_; }

 protected:
  TOptionParameter &AddParameterInMemory(std::string key, std::string name, TOptionValue defaultValue);

 private:
  std::vector<std::unique_ptr<TOptionParameter>> parameters_;
};

}  // namespace skimbolt
