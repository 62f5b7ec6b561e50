#pragma once
// What the rule editor edits, without the widgets: a working copy of one
// rule, what its kind lets the user change, the caption, and the checks of OK
// (the expression is neither empty nor refused by the regular-expression
// engine) before anything is written back. Main thread only; the list must
// outlive the model.

#include <cstddef>
#include <string>
#include <string_view>

#include "analysis/rules/ManagedRegEx.h"

namespace skimbolt {

// What a rule's kind lets the user change.
struct TRuleFieldAccess {
  bool NameAndDescription = false;
  bool Expression = false;
  bool Author = false;  // author, e-mail, web site
  bool Enabled = false;  // the "rule enabled" box
};
TRuleFieldAccess RuleFieldAccess(std::string_view kind);

// The outcome of OK.
enum class TRuleEditorCheck : int {
  Saved = 0,
  Empty = 1,           // instruction 201, content 200
  Uncompilable = 2,    // instruction 203, content 202
};

class TRuleEditorModel {
 public:
  // `language`: 0 English (NAE, COE), 1 French (NAF, COF).
  TRuleEditorModel(TManagedRegEx &list, std::size_t index, int language);

  const TRuleRow &WorkingCopy() const { return copy_; }
  TRuleFieldAccess Access() const { return RuleFieldAccess(copy_.AT); }

  // The window caption: the rule-origin name of the kind, " - ", the name.
  std::string Caption() const;
  const std::string &Name() const;
  void SetName(std::string name);
  const std::string &Description() const;
  // Stored without the characters below code 32 (one line).
  void SetDescription(std::string_view text);
  void SetAuthor(std::string author) { copy_.AU = std::move(author); }
  void SetEmail(std::string email) { copy_.ML = std::move(email); }
  void SetWebSite(std::string site) { copy_.WB = std::move(site); }
  bool RuleEnabled() const { return copy_.EN == "1"; }
  void SetRuleEnabled(bool on) { copy_.EN.assign(1, on ? '1' : '0'); }
  const std::string &Expression() const { return copy_.RE; }
  void SetExpression(std::string expression) { copy_.RE = std::move(expression); }

  // OK: checks the expression and, when it passes, writes the rule back (the
  // expression without its trailing characters of code 32 or below). Fields
  // the kind does not let the user change are written back as they were.
  TRuleEditorCheck Save();

 private:
  TManagedRegEx &list_;
  const std::size_t index_;
  const int language_;
  const TRuleRow original_;
  TRuleRow copy_;
};

// The expression with every character of code 33 or below and every modifier
// group ("(?i)", "(?-s)"...) removed: empty means the rule is empty.
std::string ExpressionCore(std::string_view expression);

}  // namespace skimbolt
