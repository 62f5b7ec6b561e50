#include "export/ImLines.h"

#include <ostream>

#include "analysis/im/ImNetwork.h"
#include "analysis/im/ImResults.h"

namespace skimbolt {

std::string EscapeImLineField(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
  return out;
}

std::string UnescapeImLineField(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    switch (text[i + 1]) {
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case 'n': out += '\n'; break;
      case '\\': out += '\\'; break;
      default:
        out += text[i];
        continue;  // the next character is read on its own
    }
    ++i;
  }
  return out;
}

std::string FormatImLine(const TImRow &row) {
  return EscapeImLineField(row.Identifier) + '\t' + ImSchemeWord(row.Network) + '\t' + EscapeImLineField(row.Sources);
}

void WriteImLines(const TImResults &results, std::ostream &out) {
  for (std::size_t i = 0; i < results.Count(); ++i) out << FormatImLine(results.Row(i)) << '\n';
}

}  // namespace skimbolt
