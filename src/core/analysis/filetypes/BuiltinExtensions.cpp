#include "analysis/filetypes/BuiltinExtensions.h"

#include "platform/EmbeddedData.h"

namespace skimbolt {

std::map<std::string, std::vector<std::string>, std::less<>> ParseBuiltinExtensions(std::string_view text) {
  std::map<std::string, std::vector<std::string>, std::less<>> lists;
  std::vector<std::string> *current = nullptr;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
      line.remove_suffix(1);
    }
    if (line.empty() || line.front() == '#') continue;
    if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
      current = &lists[std::string(line.substr(1, line.size() - 2))];
      continue;
    }
    if (current != nullptr) current->emplace_back(line);
  }
  return lists;
}

const std::vector<std::string> &BuiltinExtensions(std::string_view code) {
  static const auto lists = ParseBuiltinExtensions(data::Find(kBuiltinExtensionsPath));
  static const std::vector<std::string> none;
  const auto it = lists.find(code);
  return it == lists.end() ? none : it->second;
}

}  // namespace skimbolt
