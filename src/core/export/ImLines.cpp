/*
 * Turns each IM result row into one tab-separated line through the control-character escape
 * helpers; WriteImLines streams those lines in row order.
 */
#include "export/ImLines.h"

#include <ostream>

#include "analysis/im/ImNetwork.h"
#include "analysis/im/ImResults.h"
#include "text/AnsiText.h"

namespace skimbolt {

std::string EscapeImLineField(std::string_view text) { return EscapeControlChars(text, TControlEscaping::Record); }

std::string UnescapeImLineField(std::string_view text) { return UnescapeControlChars(text); }

std::string FormatImLine(const TImRow &row) {
  // The network is written as its scheme word, without escaping; only the identifier and sources
  // are escaped.
  return EscapeImLineField(row.Identifier) + '\t' + ImSchemeWord(row.Network) + '\t' + EscapeImLineField(row.Sources);
}

void WriteImLines(const TImResults &results, std::ostream &out) {
  for (std::size_t i = 0; i < results.Count(); ++i) out << FormatImLine(results.Row(i)) << '\n';
}

}  // namespace skimbolt
