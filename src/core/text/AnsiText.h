#pragma once
// The program keeps texts as bytes of its 8-bit code page (Windows-1252);
// data files compiled into it are UTF-8.

#include <optional>
#include <string>
#include <string_view>

namespace skimbolt {

// UTF-8 text turned into Windows-1252 bytes. Throws std::invalid_argument on
// malformed UTF-8 or on a character the code page lacks.
std::string Utf8ToAnsi(std::string_view text);
// As Utf8ToAnsi, but a character the code page lacks becomes `replacement`
// instead of failing, and the C1 controls of the five unassigned bytes give
// those bytes back (the inverse of AnsiToUtf8); malformed UTF-8 still throws
// std::invalid_argument.
std::string Utf8ToAnsiLossy(std::string_view text, char replacement);
// Windows-1252 bytes turned into UTF-8. The five bytes the code page leaves
// unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the C1 controls of the
// same value, so the conversion never fails and is undone by Utf8ToAnsiLossy.
std::string AnsiToUtf8(std::string_view text);
// Text for display that may hold UTF-8 (catalog texts, addresses typed by the
// user, pages written in UTF-8) and code-page bytes (pages written in an
// 8-bit code page) side by side, as in a log line: every well-formed UTF-8
// sequence is kept, every other byte is read as AnsiToUtf8 reads it. Two
// code-page characters that happen to form a UTF-8 sequence ("\xC3\xA9")
// read as that sequence.
std::string MixedTextToUtf8(std::string_view text);
// The bytes of a text file read from outside as program text: a leading
// UTF-8 byte-order mark is dropped; valid UTF-8 is turned into Windows-1252
// (a character the code page lacks becomes "?"); anything else is taken byte
// for byte, as written by an 8-bit program.
std::string TextFileToAnsi(std::string_view bytes);
// The code-page byte of a Unicode character; none when the code page lacks it.
std::optional<char> AnsiCharOf(char32_t codePoint);
// The text is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsValidUtf8(std::string_view text);

}  // namespace skimbolt
