#pragma once
// The collected identifiers as plain text lines, one record per line, for
// scripts: identifier, tab, scheme word of the network, tab, sources joined
// by "|". Tab, carriage return, line feed and backslash inside the identifier
// or the sources are written as \t, \r, \n and \\, and every other control
// character as a visible escape ("\x1b", "\u009b": EscapeControlChars), so a
// line is always one record, a terminal shows it inert, and a reader can
// restore the exact texts.

#include <iosfwd>
#include <string>
#include <string_view>

namespace skimbolt {

class TImResults;
struct TImRow;

// The text with its control characters and backslashes escaped (above).
std::string EscapeImLineField(std::string_view text);

// The inverse of EscapeImLineField; a backslash before any other character,
// or at the end, is kept as it is.
std::string UnescapeImLineField(std::string_view text);

// One row as a line, without its line end.
std::string FormatImLine(const TImRow &row);

// Every row in the view's order (order of addition), each followed by "\n".
void WriteImLines(const TImResults &results, std::ostream &out);

}  // namespace skimbolt
