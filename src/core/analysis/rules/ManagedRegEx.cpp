/*
 * Keeps the ten columns of a rule list in step through row edits. Two parallel tables of member
 * pointers let every operation loop over the columns by index: kColumns points into the list and
 * kFields into TRuleRow. The length of RE defines the row count. A shorter column is read as its
 * filler, and it is padded with that filler before any edit that writes it by position.
 */
#include "analysis/rules/ManagedRegEx.h"

#include <algorithm>
#include <stdexcept>

namespace skimbolt {
namespace {

// Indexes of AT and EN in kColumnCodes, the only two columns whose filler is not empty.
constexpr std::size_t kKindColumn = 5;
constexpr std::size_t kEnabledColumn = 9;

// Columns and row fields in kColumnCodes order.
std::vector<std::string> TManagedRegEx::*const kColumns[TManagedRegEx::kColumnCount] = {
    &TManagedRegEx::RE, &TManagedRegEx::NAF, &TManagedRegEx::NAE, &TManagedRegEx::COF,
    &TManagedRegEx::COE, &TManagedRegEx::AT, &TManagedRegEx::AU, &TManagedRegEx::WB,
    &TManagedRegEx::ML, &TManagedRegEx::EN};
// Must name the fields in the same order as kColumns: Row, SetRow and InsertRow copy column c to
// and from field c.
std::string TRuleRow::*const kFields[TManagedRegEx::kColumnCount] = {
    &TRuleRow::RE, &TRuleRow::NAF, &TRuleRow::NAE, &TRuleRow::COF, &TRuleRow::COE,
    &TRuleRow::AT, &TRuleRow::AU,  &TRuleRow::WB,  &TRuleRow::ML,  &TRuleRow::EN};

void CheckRow(std::size_t row, std::size_t count) {
  if (row >= count) throw std::out_of_range("rule index out of range");
}

}  // namespace

std::string &TRuleRow::operator[](std::size_t column) {
  if (column >= TManagedRegEx::kColumnCount) throw std::out_of_range("no such rule column");
  return this->*kFields[column];
}

const std::string &TRuleRow::operator[](std::size_t column) const {
  if (column >= TManagedRegEx::kColumnCount) throw std::out_of_range("no such rule column");
  return this->*kFields[column];
}

// The comparison is exact, so "re" or " RE" gives -1.
int TManagedRegEx::ColumnIndex(std::string_view code) noexcept {
  for (std::size_t i = 0; i < kColumnCount; ++i)
    if (kColumnCodes[i] == code) return static_cast<int>(i);
  return -1;
}

std::string_view TManagedRegEx::ColumnFiller(std::size_t column) noexcept {
  if (column == kKindColumn) return "U";
  if (column == kEnabledColumn) return "1";
  return "";
}

std::vector<std::string> &TManagedRegEx::Column(std::size_t index) {
  if (index >= kColumnCount) throw std::out_of_range("no such rule column");
  return this->*kColumns[index];
}

const std::vector<std::string> &TManagedRegEx::Column(std::size_t index) const {
  if (index >= kColumnCount) throw std::out_of_range("no such rule column");
  return this->*kColumns[index];
}

std::vector<std::string> &TManagedRegEx::Column(std::string_view code) {
  const int index = ColumnIndex(code);
  if (index < 0) throw std::out_of_range("no rule column " + std::string(code));
  return Column(static_cast<std::size_t>(index));
}

const std::vector<std::string> &TManagedRegEx::Column(std::string_view code) const {
  const int index = ColumnIndex(code);
  if (index < 0) throw std::out_of_range("no rule column " + std::string(code));
  return Column(static_cast<std::size_t>(index));
}

std::string_view TManagedRegEx::Cell(std::size_t column, std::size_t row) const {
  CheckRow(row, RowCount());
  const std::vector<std::string> &values = Column(column);
  // Example: with RowCount() 3 and AT holding two values, Cell(5, 2) gives "U". Cell(1, 2) on an
  // NAF of two values gives an empty view.
  return row < values.size() ? std::string_view(values[row]) : ColumnFiller(column);
}

TRuleRow TManagedRegEx::Row(std::size_t row) const {
  CheckRow(row, RowCount());
  TRuleRow out;
  for (std::size_t c = 0; c < kColumnCount; ++c) out.*kFields[c] = std::string(Cell(c, row));
  return out;
}

void TManagedRegEx::SetRow(std::size_t row, const TRuleRow &values) {
  CheckRow(row, RowCount());
  // Padding first makes every column long enough to be written at `row`.
  PadTo(RowCount());
  for (std::size_t c = 0; c < kColumnCount; ++c) (this->*kColumns[c])[row] = values.*kFields[c];
}

void TManagedRegEx::AddRow(const TRuleRow &values) { InsertRow(RowCount(), values); }

void TManagedRegEx::InsertRow(std::size_t row, const TRuleRow &values) {
  // The bound is RowCount() + 1 so that row == RowCount() appends; AddRow relies on this.
  CheckRow(row, RowCount() + 1);
  PadTo(RowCount());
  for (std::size_t c = 0; c < kColumnCount; ++c) {
    std::vector<std::string> &column = this->*kColumns[c];
    // The value goes in at the same index in every column. Any value EN holds beyond the rules
    // therefore moves down by one along with them.
    column.insert(column.begin() + static_cast<std::ptrdiff_t>(row), values.*kFields[c]);
  }
}

void TManagedRegEx::DeleteRow(std::size_t row) {
  CheckRow(row, RowCount());
  PadTo(RowCount());
  for (auto column : kColumns)
    (this->*column).erase((this->*column).begin() + static_cast<std::ptrdiff_t>(row));
}

void TManagedRegEx::MoveRow(std::size_t from, std::size_t to) {
  CheckRow(from, RowCount());
  CheckRow(to, RowCount());
  // Returning before PadTo leaves the list untouched when nothing moves.
  if (from == to) return;
  PadTo(RowCount());
  for (auto column : kColumns) {
    auto begin = (this->*column).begin();
    const auto f = static_cast<std::ptrdiff_t>(from), t = static_cast<std::ptrdiff_t>(to);
    // Example on [a,b,c,d,e]: moving from 1 to 3 rotates b behind d, giving [a,c,d,b,e]. Moving
    // from 3 to 1 rotates d ahead of b, giving [a,d,b,c,e].
    if (from < to)
      std::rotate(begin + f, begin + f + 1, begin + t + 1);
    else
      std::rotate(begin + t, begin + f, begin + f + 1);
  }
}

void TManagedRegEx::ExchangeRows(std::size_t a, std::size_t b) {
  CheckRow(a, RowCount());
  CheckRow(b, RowCount());
  PadTo(RowCount());
  for (auto column : kColumns) std::swap((this->*column)[a], (this->*column)[b]);
}

std::size_t TManagedRegEx::CopyRow(std::size_t row) {
  // Row copies the values out before AddRow grows the columns, so the copy is taken from the rule
  // as it was.
  AddRow(Row(row));
  return RowCount() - 1;
}

void TManagedRegEx::Clear() {
  for (auto column : kColumns) (this->*column).clear();
}

void TManagedRegEx::PadTo(std::size_t rows) {
  for (std::size_t c = 0; c < kColumnCount; ++c) {
    std::vector<std::string> &column = this->*kColumns[c];
    // PadTo only grows columns. RE is never padded here, since RowCount() is its own length, and
    // longer columns keep their extra rows.
    if (column.size() < rows) column.resize(rows, std::string(ColumnFiller(c)));
  }
}

}  // namespace skimbolt
