#pragma once
// Letter case of Unicode characters, from the system's Unicode library: the
// simple (one character to one character) lower-case mapping of the Unicode
// character database. Stateless; any thread.

namespace skimbolt {

// The small letter of `codePoint` by the simple mapping; the character
// itself when it has none (not a letter, already small, or past U+10FFFF).
char32_t UnicodeSimpleLower(char32_t codePoint) noexcept;

}  // namespace skimbolt
