/*
 * Edits a private copy of one rule-list row and writes it back only from Save. Save merges in just
 * the fields the rule's kind lets the user change, then checks the expression. The kind letter
 * decides access: U allows everything, C everything but the author fields, G only the name,
 * description and enabled box. Any other kind allows nothing. The language chooses whether the
 * French or the English name and description are edited.
 */
#include "config/RuleEditorModel.h"

#include "catalog/MessageCatalog.h"
#include "platform/RegExpr.h"

namespace skimbolt {

TRuleFieldAccess RuleFieldAccess(std::string_view kind) {
  if (kind == "U") return {true, true, true, true};
  if (kind == "C") return {true, true, false, true};
  if (kind == "G") return {true, false, false, true};
  // Every other kind, including "S", gets all fields locked.
  return {};
}

std::string ExpressionCore(std::string_view expression) {
  std::string kept;
  for (char c : expression)
    if (static_cast<unsigned char>(c) > 33) kept += c;
  // A modifier group is "(?", modifier letters (or "-"), ")". Other groups
  // opening with "(?" ("(?:...)", look-arounds) hold an expression and stay.
  std::string core;
  for (std::size_t i = 0; i < kept.size();) {
    if (kept.compare(i, 2, "(?") == 0) {
      std::size_t end = i + 2;
      // Examples: "(?i)" gives an empty core, "(?-s)abc" gives "abc", and in "(?:x)" the ":" stops
      // the scan with no ")", so the group is kept.
      while (end < kept.size() && (kept[end] == '-' || (kept[end] >= 'a' && kept[end] <= 'z') ||
                                   (kept[end] >= 'A' && kept[end] <= 'Z')))
        ++end;
      if (end < kept.size() && kept[end] == ')') {
        i = end + 1;
        continue;
      }
    }
    core += kept[i++];
  }
  return core;
}

TRuleEditorModel::TRuleEditorModel(TManagedRegEx &list, std::size_t index, int language)
    : list_(list), index_(index), language_(language == 1 ? 1 : 0), original_(list.Row(index)), copy_(original_) {}

std::string TRuleEditorModel::Caption() const { return RuleOriginText(copy_.AT) + " - " + Name(); }

const std::string &TRuleEditorModel::Name() const { return language_ == 1 ? copy_.NAF : copy_.NAE; }

void TRuleEditorModel::SetName(std::string name) { (language_ == 1 ? copy_.NAF : copy_.NAE) = std::move(name); }

const std::string &TRuleEditorModel::Description() const { return language_ == 1 ? copy_.COF : copy_.COE; }

void TRuleEditorModel::SetDescription(std::string_view text) {
  std::string line;
  // Line breaks and the other control characters are dropped, so the description stays on one
  // line.
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 32) line += c;
  (language_ == 1 ? copy_.COF : copy_.COE) = std::move(line);
}

TRuleEditorCheck TRuleEditorModel::Save() {
  const TRuleFieldAccess access = Access();
  // Starting from the original means every locked field goes back exactly as it was at
  // construction, whatever the setters changed in the working copy.
  TRuleRow result = original_;
  if (access.Expression) result.RE = copy_.RE;
  if (access.NameAndDescription) {
    result.NAF = copy_.NAF;
    result.NAE = copy_.NAE;
    result.COF = copy_.COF;
    result.COE = copy_.COE;
  }
  if (access.Author) {
    result.AU = copy_.AU;
    result.ML = copy_.ML;
    result.WB = copy_.WB;
  }
  if (access.Enabled) result.EN = copy_.EN;

  // An expression made only of modifier groups and blanks is refused as Empty before the engine is
  // tried.
  if (ExpressionCore(result.RE).empty()) return TRuleEditorCheck::Empty;
  try {
    TRegExpr engine(result.RE);
    engine.Compile();
  } catch (const ERegExpr &) {
    // On either refusal the list is not touched and the working copy stays as it was, ready to be
    // corrected.
    return TRuleEditorCheck::Uncompilable;
  }
  while (!result.RE.empty() && static_cast<unsigned char>(result.RE.back()) <= 32) result.RE.pop_back();
  list_.SetRow(index_, result);
  return TRuleEditorCheck::Saved;
}

}  // namespace skimbolt
