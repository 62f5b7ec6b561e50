#include "config/Options.h"

#include <stdexcept>

#include "config/OptionDefinitions.h"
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

[[noreturn]] void ThrowKindMismatch(const TOptionParameter &parameter, TOptionKind wanted) {
  throw std::logic_error("option " + parameter.Name + " is of kind " + KindName(parameter.Kind()) + ", not " +
                         KindName(wanted));
}

}  // namespace

TOptions::~TOptions() = default;

std::unique_ptr<TOptions> TOptions::CreateDefaults(const TOptionEnvironment &environment) {
  auto options = std::make_unique<TOptions>();
  options->environment_ = environment;
  options->RegisterParameters(nullptr);
  return options;
}

void TOptions::RegisterParameters(TSettingsHive *hive) {
  parameters_.clear();
  for (const TOptionDefinition &definition : OptionDefinitions()) {
    std::int32_t factor = 0;
    if (definition.Computed == TComputedDefault::AdaptativeFactorUsed) factor = GetInt(kAdaptativeFactorName);
    TOptionParameter &parameter =
        AddParameterInMemory(std::string(OptionGroupKey(definition.Group)), std::string(definition.Name),
                             ComputeDefault(definition, environment_, factor));
    if (hive != nullptr) parameter.LoadValue(*hive);
  }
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
