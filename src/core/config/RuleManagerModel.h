#pragma once
// What the rule manager window shows and does, without the widgets: the rows
// of one rule list in the interface language, the states of its commands,
// and new, duplicate, delete, up, down and the enable toggle. Every change
// goes straight into the list (there is no cancel). System rules stay in
// front: they are never switched, moved or deleted, and no rule moves above
// one. Main thread only; the list and the options must outlive the model.

#include <cstddef>
#include <optional>
#include <string>

#include "catalog/MessageIds.h"

namespace skimbolt {

class TManagedRegEx;
class TOptions;

// The image of a rule's row: 0 disabled (or an unknown kind), then by kind
// 1 system, 2 generic, 3 user, 4 community.
enum class TRuleImage : int { Disabled = 0, System = 1, Generic = 2, User = 3, Community = 4 };

struct TRuleViewRow {
  std::string Caption;      // name in the interface language
  std::string Expression;   // every character below code 32 removed
  std::string Description;  // in the interface language
  TRuleImage Image = TRuleImage::Disabled;
};

struct TRuleCommandStates {
  bool New = true;
  bool Modify = false;
  bool Delete = false;
  bool Duplicate = false;
  bool Up = false;
  bool Down = false;
  bool Toggle = false;         // the enable toggle can be used
  bool TogglePressed = false;  // it shows the rule enabled
  int ToggleCaptionId = msg::EnableRule;               // 313 "Enable rule" or 321 "Enabled rule"
  int ToggleTipId = msg::RuleCurrentlyInactiveEnable;  // 320 or 322
};

class TRuleManagerModel {
 public:
  // `language`: 0 English (names and descriptions NAE, COE), 1 French (NAF, COF).
  TRuleManagerModel(TManagedRegEx &list, const TOptions &options, int language);

  std::size_t RowCount() const;
  TRuleViewRow Row(std::size_t index) const;
  TRuleCommandStates States(std::optional<std::size_t> selected) const;

  // Each returns the index to select afterwards (none when nothing changed).
  // New and Duplicate append; the caller then opens the editor on the rule.
  std::size_t NewRule();
  std::optional<std::size_t> Duplicate(std::size_t index);
  // The caller confirms first when "AlertOnRuleDeletion" is on.
  bool Delete(std::size_t index);
  std::optional<std::size_t> Up(std::size_t index);
  std::optional<std::size_t> Down(std::size_t index);
  bool Toggle(std::size_t index);

  // The caller asks before deleting when this is on.
  bool ConfirmDeletion() const;

 private:
  bool IsSystem(std::size_t index) const;

  TManagedRegEx &list_;
  const TOptions &options_;
  const int language_;
};

// The kind's image of a rule, or Disabled when the rule is disabled.
TRuleImage RuleImage(std::string_view kind, std::string_view enabled);

}  // namespace skimbolt
