#pragma once
// CDATA sections of page text. The "<!" before "[CDATA[" is kept; the section
// runs to the first "]]" of the text and one character after it (normally
// ">") goes with it. A "]]" before the first "[CDATA[" (any case) ends the
// processing of the text.
//
// One pass over the text, linear in its length: marks are looked for from
// where the last section ended (a mark may begin in the last six bytes of the
// text already processed, so that text joined by the removal of a section is
// looked at too), and the text is never copied in another case. The decoded
// content of a section is final: it is not read again for marks, so
// "&amp;lt;" inside nested sections is decoded once only.

#include <string>
#include <string_view>

namespace skimbolt {

// Each section replaced by its content decoded with DecodeEscapes (quotes unescaped).
std::string DecodeCdataSections(std::string_view text);
// Each section deleted.
std::string RemoveCdataSections(std::string_view text);
// The same on a text of the caller's, without a second buffer of its size.
void RemoveCdataSectionsInPlace(std::string &text);
// The same again, for a caller that reads the result once: it is left
// within `text` wherever that moves the fewest bytes (a section near the
// start moves the bytes before it, not the rest of the page), and the part
// of `text` returned holds it; the bytes around it are left over.
std::string_view RemoveCdataSectionsWithin(std::string &text);
// The text holds "[CDATA[" in any case. Without it both functions above
// give the text back unchanged, so a caller may skip them (and the copy).
bool HasCdataOpening(std::string_view text);

}  // namespace skimbolt
