#pragma once
// Reader of the rule and plain-list data files compiled into the program
// (format in data/rules/README.md). Texts are UTF-8 in the files and in
// memory; a file that is not well-formed UTF-8 is refused.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/rules/ManagedRegEx.h"

namespace skimbolt {

// A malformed data file; the message names the 1-based line.
class ERuleData : public std::runtime_error {
 public:
  ERuleData(const std::string &message, std::size_t line);
  std::size_t Line() const noexcept { return line_; }

 private:
  std::size_t line_;
};

// The rows given for one list, in file order.
struct TRuleDataSection {
  std::string List;  // TRuleLists member name
  std::vector<TRuleRow> Rows;
};

// Sections in file order. Throws ERuleData.
std::vector<TRuleDataSection> ParseRuleData(std::string_view text);

// Entries of a plain list file, one per non-comment line. Throws ERuleData.
std::vector<std::string> ParsePlainListData(std::string_view text);

}  // namespace skimbolt
