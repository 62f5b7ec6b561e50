#pragma once
// The program keeps every text in memory as UTF-8: page text (decoded at
// intake), identifiers, addresses, catalog texts, typed and pasted text and
// imported files. Here: reading UTF-8 sequences, letter case that is right
// for every alphabet, and reading text stored by older versions, which wrote
// their 8-bit code page (Windows-1252). Stateless; any thread.

#include <cstddef>
#include <string>
#include <string_view>

namespace skimbolt {

// The byte-order mark some spreadsheet programs need to read a text file as UTF-8.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// The length of the well-formed UTF-8 sequence that begins at `i` (its
// character in `cp`), or 0 when none begins there: a stray or truncated
// byte, an overlong form, a surrogate or a value past U+10FFFF.
std::size_t Utf8SequenceAt(std::string_view text, std::size_t i, char32_t &cp);
// Appends the UTF-8 form of `cp` (at most U+10FFFF).
void AppendUtf8(std::string &out, char32_t cp);
// The text is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsValidUtf8(std::string_view text);
// The text with every byte that begins no well-formed sequence replaced by
// U+FFFD, the replacement character: for files that must be UTF-8 whatever
// a page held.
std::string WellFormedUtf8(std::string_view text);
// Some byte of the text is not ASCII.
bool HasNonAscii(std::string_view text) noexcept;
// The number of characters of the text: a byte that begins no well-formed
// sequence counts as one. For column widths and padding.
std::size_t Utf8CharCount(std::string_view text) noexcept;

// The text with every capital replaced by its small letter, character by
// character with the simple Unicode mapping ("Élodie" gives "élodie", "ÇA"
// "ça"). The lowered text has exactly the bytes of the text, so an offset in
// a lowered copy is the offset of the same character in the text: a
// character whose small letter has a UTF-8 form of another length (the
// Kelvin sign, the dotted capital I and a handful of others) is kept as it
// is, and bytes that are not well-formed UTF-8 are kept too. ASCII stays
// ASCII and non-ASCII stays non-ASCII. Runs of ASCII are lowered eight
// bytes at a time.
std::string Utf8LowerCase(std::string_view text);
// The same into `out` (its contents replaced), whose storage is reused.
void Utf8LowerCaseInto(std::string_view text, std::string &out);

// Text stored by this or an older version (rule files, lists and imports):
// well-formed UTF-8 is kept as it is; anything else was written in the old
// code page and is read as Windows-1252.
std::string StoredTextToUtf8(std::string_view bytes);
// The bytes of a text file read from outside: a leading byte-order mark is
// dropped, then read as StoredTextToUtf8 reads it.
std::string TextFileToUtf8(std::string_view bytes);

}  // namespace skimbolt
