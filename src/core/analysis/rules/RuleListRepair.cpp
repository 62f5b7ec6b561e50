#include "analysis/rules/RuleListRepair.h"

namespace skimbolt {

void NormaliseRuleList(TManagedRegEx &list) {
  const std::string enabled = "1";
  const std::size_t rules = list.RowCount();
  if (list.EN.size() < rules) list.EN.resize(rules, enabled);
  // AT may be shorter than RE in a damaged list: only the rows it holds count.
  for (std::size_t i = 0; i < rules && i < list.AT.size(); ++i)
    if (list.AT[i] == "S") list.EN[i] = enabled;
}

bool PadRuleColumns(TManagedRegEx &list) {
  bool changed = false;
  for (std::size_t c = 1; c < TManagedRegEx::kColumnCount; ++c) {
    std::vector<std::string> &column = list.Column(c);
    if (column.size() < list.RowCount()) {
      column.resize(list.RowCount(), std::string(TManagedRegEx::ColumnFiller(c)));
      changed = true;
    }
  }
  return changed;
}

}  // namespace skimbolt
