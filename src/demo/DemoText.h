#pragma once
// Small text helpers shared by the demo web's manifest reader and its server.

#include <string>
#include <string_view>
#include <vector>

namespace skimbolt::demo {

// The fields of `line` separated by blanks (space, tab, carriage return).
inline std::vector<std::string> SplitBlanks(std::string_view line) {
  std::vector<std::string> fields;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    const std::size_t begin = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    if (i > begin) fields.emplace_back(line.substr(begin, i - begin));
  }
  return fields;
}

}  // namespace skimbolt::demo
