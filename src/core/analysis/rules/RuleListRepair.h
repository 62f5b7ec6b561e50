#pragma once
// Repairs applied to a rule list after it is built or loaded.

#include "analysis/rules/ManagedRegEx.h"

namespace skimbolt {

// Repairs the enabled column: EN is padded with "1" up to the row count of RE
// (a rule without a stored flag is enabled), and every rule whose kind is
// exactly "S" is enabled. Rows of EN beyond the rules are left as they are.
void NormaliseRuleList(TManagedRegEx &list);

// Repair for columns of unequal length (a stored list whose columns came back
// with different row counts): every column shorter than RE is padded up to
// the row count of RE with the value a fresh rule would have there
// (TManagedRegEx::ColumnFiller: "U" for the kind, "1" for the enabled flag,
// empty otherwise). Nothing is truncated: rows beyond RE stay. Returns true
// when a column was padded.
bool PadRuleColumns(TManagedRegEx &list);

}  // namespace skimbolt
