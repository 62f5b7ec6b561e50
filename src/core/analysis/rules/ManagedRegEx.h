#pragma once
// A rule list: ten parallel text columns, row i of every column describing
// rule i. The row order is the rule order.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace skimbolt {

// The ten values of one rule, by column code.
struct TRuleRow {
  std::string RE;   // regular expression
  std::string NAF;  // French name
  std::string NAE;  // English name
  std::string COF;  // French description
  std::string COE;  // English description
  std::string AT;   // kind: "S" system, "G" generic, "U" user, "C" community
  std::string AU;   // author
  std::string WB;   // author's web link (an HTML anchor)
  std::string ML;   // author's e-mail
  std::string EN;   // "1" enabled, anything else disabled

  // Field by column index 0..9 (TManagedRegEx::kColumnCodes order).
  // Throws std::out_of_range.
  std::string &operator[](std::size_t column);
  const std::string &operator[](std::size_t column) const;

  bool operator==(const TRuleRow &) const = default;
};

class TManagedRegEx {
 public:
  static constexpr std::size_t kColumnCount = 10;
  // Column codes in their fixed order (also the order in which lists are stored).
  static constexpr std::array<std::string_view, kColumnCount> kColumnCodes = {
      "RE", "NAF", "NAE", "COF", "COE", "AT", "AU", "WB", "ML", "EN"};
  // Index of a column code (exact, upper case), or -1 when there is none.
  static int ColumnIndex(std::string_view code) noexcept;
  // Value a column takes in a row it does not hold (see PadRuleColumns):
  // "U" for the kind, "1" for the enabled flag, empty for every other column.
  static std::string_view ColumnFiller(std::size_t column) noexcept;

  std::vector<std::string> RE, NAF, NAE, COF, COE, AT, AU, WB, ML, EN;

  TManagedRegEx() = default;
  TManagedRegEx(const TManagedRegEx &other) = default;
  TManagedRegEx &operator=(const TManagedRegEx &other) = default;

  // Column by index 0..9 (kColumnCodes order). Throws std::out_of_range.
  std::vector<std::string> &Column(std::size_t index);
  const std::vector<std::string> &Column(std::size_t index) const;
  // Column by code ("RE", "NAF", ...). Throws std::out_of_range for an unknown code.
  std::vector<std::string> &Column(std::string_view code);
  const std::vector<std::string> &Column(std::string_view code) const;

  // Number of rules: the rows of RE.
  std::size_t RowCount() const noexcept { return RE.size(); }
  bool Empty() const noexcept { return RE.empty(); }

  // Value of `column` at `row`; the column's filler when the column is shorter.
  // Throws std::out_of_range when row >= RowCount().
  std::string_view Cell(std::size_t column, std::size_t row) const;
  // The whole rule at `row`, short columns read as their filler.
  // Throws std::out_of_range when row >= RowCount().
  TRuleRow Row(std::size_t row) const;
  // Overwrites the rule at `row` in every column (short columns are padded first).
  void SetRow(std::size_t row, const TRuleRow &values);

  // Row operations; each acts on all ten columns together. A column shorter
  // than the position it is edited at is padded with its filler first, so the
  // columns never drift apart; rows a column holds beyond RowCount() (only EN
  // can have them) stay behind the rules. Indexes out of range throw
  // std::out_of_range.
  void AddRow(const TRuleRow &values);                    // appends; index RowCount()-1
  void InsertRow(std::size_t row, const TRuleRow &values);  // row <= RowCount()
  void DeleteRow(std::size_t row);
  // Moves the rule at `from` so that it ends at index `to`; the rules between shift by one.
  void MoveRow(std::size_t from, std::size_t to);
  // Exchanges two rules (the rule manager's Up and Down).
  void ExchangeRows(std::size_t a, std::size_t b);
  // Appends an exact copy of the rule at `row`; returns the index of the copy.
  std::size_t CopyRow(std::size_t row);
  // Empties all ten columns.
  void Clear();

 private:
  void PadTo(std::size_t rows);
};

}  // namespace skimbolt
