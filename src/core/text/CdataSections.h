#pragma once
// CDATA sections of page text. The "<!" before "[CDATA[" is kept; the section
// runs to the first "]]" of the text and one character after it (normally
// ">") goes with it. A "]]" before the first "[CDATA[" (any case) ends the
// processing of the text.

#include <string>
#include <string_view>

namespace skimbolt {

// Each section replaced by its content decoded with DecodeEscapes (quotes unescaped).
std::string DecodeCdataSections(std::string_view text);
// Each section deleted.
std::string RemoveCdataSections(std::string_view text);

}  // namespace skimbolt
