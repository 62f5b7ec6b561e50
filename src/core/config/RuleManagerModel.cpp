/*
 * Presents the rule list to the rule manager: one display row per rule, the commands the current
 * selection allows, and the commands themselves, each acting directly on the shared list. System
 * rules (kind "S") can be modified and duplicated but never deleted, toggled or moved, and Up
 * never lets a rule pass above one. New and duplicated rules are user rules added at the end.
 * Their enabled state follows the CreateDisabled and DuplicateDisabled options.
 */
#include "config/RuleManagerModel.h"

#include "analysis/rules/ManagedRegEx.h"
#include "catalog/MessageIds.h"
#include "config/Options.h"

namespace skimbolt {

namespace {

std::string WithoutControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 32) out += c;
  return out;
}

std::string Prefixed(std::string_view prefix, std::string_view name) {
  // An empty name stays empty instead of becoming just the prefix.
  return name.empty() ? std::string() : std::string(prefix) + std::string(name);
}

}  // namespace

TRuleImage RuleImage(std::string_view kind, std::string_view enabled) {
  // A disabled rule shows the disabled image whatever its kind; an unknown kind also gets that
  // image.
  if (enabled != "1") return TRuleImage::Disabled;
  if (kind == "S") return TRuleImage::System;
  if (kind == "G") return TRuleImage::Generic;
  if (kind == "U") return TRuleImage::User;
  if (kind == "C") return TRuleImage::Community;
  return TRuleImage::Disabled;
}

TRuleManagerModel::TRuleManagerModel(TManagedRegEx &list, const TOptions &options, int language)
    : list_(list), options_(options), language_(language == 1 ? 1 : 0) {}

std::size_t TRuleManagerModel::RowCount() const { return list_.RowCount(); }

TRuleViewRow TRuleManagerModel::Row(std::size_t index) const {
  const TRuleRow rule = list_.Row(index);
  TRuleViewRow row;
  row.Caption = language_ == 1 ? rule.NAF : rule.NAE;
  row.Expression = WithoutControls(rule.RE);
  row.Description = language_ == 1 ? rule.COF : rule.COE;
  row.Image = RuleImage(rule.AT, rule.EN);
  return row;
}

// Reads a single cell instead of copying the whole row; the value "S" marks a system rule.
bool TRuleManagerModel::IsSystem(std::size_t index) const { return list_.Cell(5, index) == "S"; }

TRuleCommandStates TRuleManagerModel::States(std::optional<std::size_t> selected) const {
  TRuleCommandStates states;
  // With no selection, or one past the last row, every command stays off.
  if (!selected || *selected >= list_.RowCount()) return states;
  const std::size_t index = *selected;
  states.Modify = states.Duplicate = true;
  if (IsSystem(index)) {
    // A system rule shows as pressed and enabled, but Toggle stays off, so the button only reports
    // its state.
    states.TogglePressed = true;
    states.ToggleCaptionId = msg::EnabledRule;
    states.ToggleTipId = msg::RuleCurrentlyActiveDisable;
    return states;
  }
  states.Delete = states.Toggle = true;
  const bool enabled = list_.Cell(9, index) == "1";
  states.TogglePressed = enabled;
  states.ToggleCaptionId = enabled ? msg::EnabledRule : msg::EnableRule;
  states.ToggleTipId = enabled ? msg::RuleCurrentlyActiveDisable : msg::RuleCurrentlyInactiveEnable;
  states.Down = index + 1 < list_.RowCount();
  // Up is refused under a system rule: with rows S, S, U the user rule at index 2 cannot move up.
  states.Up = index > 0 && !IsSystem(index - 1);
  return states;
}

std::size_t TRuleManagerModel::NewRule() {
  TRuleRow rule;
  rule.RE = "(?i)";
  rule.AT = "U";
  rule.EN = options_.GetBool("CreateDisabled") ? "0" : "1";
  if (language_ == 1) {
    rule.NAF = "Nouvelle r\xC3\xA8gle";  // UTF-8, as every rule text
    rule.COF = "-";
  } else {
    rule.NAE = "New rule";
    rule.COE = "-";
  }
  list_.AddRow(rule);
  // The new rule is always appended, so its index is the last row.
  return list_.RowCount() - 1;
}

std::optional<std::size_t> TRuleManagerModel::Duplicate(std::size_t index) {
  if (index >= list_.RowCount()) return std::nullopt;
  const TRuleRow source = list_.Row(index);
  TRuleRow copy;
  copy.RE = source.RE;
  copy.COF = source.COF;
  copy.COE = source.COE;
  copy.NAF = Prefixed("Copie de ", source.NAF);
  copy.NAE = Prefixed("Copy of ", source.NAE);
  copy.AT = "U";
  // The copy is always a user rule and carries no author fields. It keeps the source's enabled
  // state unless DuplicateDisabled is set.
  copy.EN = options_.GetBool("DuplicateDisabled") ? "0" : source.EN;
  list_.AddRow(copy);
  return list_.RowCount() - 1;
}

bool TRuleManagerModel::Delete(std::size_t index) {
  if (index >= list_.RowCount() || IsSystem(index)) return false;
  list_.DeleteRow(index);
  return true;
}

std::optional<std::size_t> TRuleManagerModel::Up(std::size_t index) {
  // Up and Down go through States, so the commands follow the same rules as the buttons, including
  // the range check.
  if (!States(index).Up) return std::nullopt;
  list_.ExchangeRows(index, index - 1);
  return index - 1;
}

std::optional<std::size_t> TRuleManagerModel::Down(std::size_t index) {
  if (!States(index).Down) return std::nullopt;
  list_.ExchangeRows(index, index + 1);
  return index + 1;
}

bool TRuleManagerModel::Toggle(std::size_t index) {
  if (index >= list_.RowCount() || IsSystem(index)) return false;
  TRuleRow rule = list_.Row(index);
  // Any value other than "1" counts as disabled and becomes "1".
  rule.EN = rule.EN == "1" ? "0" : "1";
  list_.SetRow(index, rule);
  return true;
}

bool TRuleManagerModel::ConfirmDeletion() const { return options_.GetBool("AlertOnRuleDeletion"); }

}  // namespace skimbolt
