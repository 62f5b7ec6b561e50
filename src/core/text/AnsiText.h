#pragma once
// The 8-bit code page (Windows-1252) in which older versions stored their
// texts: conversions for reading and writing such files, and control
// characters made visible. Text in memory is UTF-8 (text/Utf8Text.h).

#include <cstdint>
#include <string>
#include <string_view>

#include "text/Utf8Text.h"

namespace skimbolt {

// Windows-1252 bytes turned into UTF-8. The five bytes the code page leaves
// unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the C1 controls of the
// same value, so the conversion never fails and no two bytes give the same
// character.
std::string AnsiToUtf8(std::string_view text);

// How EscapeControlChars writes a text.
enum class TControlEscaping : std::uint8_t {
  // For a person: the tab and the backslash are kept as they are.
  Display = 0,
  // One field of a tab-separated record: the tab is escaped too and the
  // backslash doubled, so that UnescapeControlChars gives the exact text back.
  Record = 1,
};

// Text that may come from pages, headers or files made inert before it goes
// to a terminal, a log or a result line: every control character is written
// as a visible escape. Carriage return, line feed and tab become "\r", "\n"
// and "\t", the other C0 bytes and DEL "\x" with two lower-case hex digits,
// a C1 control written in UTF-8 (U+0080..U+009F) "\u0080".."\u009f", and a
// byte 0x80..0x9F that is not part of a well-formed UTF-8 sequence (8-bit
// text) "\x80".."\x9f". Everything else, UTF-8 or code-page bytes, is kept.
std::string EscapeControlChars(std::string_view text, TControlEscaping how = TControlEscaping::Display);

// The inverse of EscapeControlChars with TControlEscaping::Record. A
// backslash before anything else, or at the end, is kept as it is.
std::string UnescapeControlChars(std::string_view text);

}  // namespace skimbolt
