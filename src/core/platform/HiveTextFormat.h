#pragma once
// Text form of the settings hive: UTF-8, one line per item, deterministic.
//
//   Skimbolt settings hive, format 1
//
//   [\]                                   root values, only when there are any
//   "Name"=int:5
//
//   [\Software]                           every key has a section, parents first,
//                                         sub-keys in their stored order
//   [\Software\Tarnwick]
//   "Title"=str:"caf\xe9 \"quoted\"\n"
//   "Count"=int:-12
//   "Blob"=bin:00ff10
//
//   End of settings hive                  last line: a file cut short is seen
//
// Strings and value names are written between double quotes; a backslash
// introduces \\ \" \n \r \t or \xhh (one byte). Control bytes, DEL, the C1
// controls, U+2028/U+2029 and every byte that is not part of a well-formed
// UTF-8 sequence are written as \xhh; other text is written as it is.
// Key names in section headers cannot hold a backslash (it separates the
// segments); there "%hh" stands for a byte and is used for '%', '[', ']' and
// the same bytes as above. Integers are signed 32-bit decimals, binary values
// lower-case hexadecimal pairs (possibly none).
//
// Reading also accepts a UTF-8 byte-order mark, CR LF line ends, blank lines,
// lines beginning with '#' or ';', blanks around '=' and at the end of a line,
// upper-case hexadecimal and the same key written twice (sections merge; a value
// written twice keeps the last one). Anything else, including text after the
// closing line, is damage.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/HiveNode.h"

namespace skimbolt {

inline constexpr int kHiveFormatVersion = 1;

enum class THiveParseError {
  None,
  BadHeader,    // the first line is not a hive header
  NewerFormat,  // a hive header with a version this program does not know
  BadLine,      // a line that is not a section, a value, a comment or blank
  TooDeep,      // a section deeper than kHiveMaxDepth
  Truncated,    // the closing line is missing
};

struct THiveParseResult {
  THiveParseError Error = THiveParseError::None;
  std::size_t Line = 0;  // 1-based line of the error; 0 when there is none
  bool Ok() const noexcept { return Error == THiveParseError::None; }
};

// The whole text of the hive below `root`.
std::string WriteHiveText(const THiveNode &root);

// Replaces the contents of `root` with those of `text`. On error `root` is
// left empty.
THiveParseResult ParseHiveText(std::string_view text, THiveNode &root);

}  // namespace skimbolt
