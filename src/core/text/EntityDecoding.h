#pragma once
// Character references, percent escapes and HTML entities: building them for
// output files and decoding them in page text and links.
//
// The decoders give the result of handling the codes 1..255 one after the
// other in increasing order, each code's escapes replaced until none is left,
// so that an escape produced while decoding a lower code is decoded again when
// its own code comes ("%2541" gives "A"). They do so without a pass per code:
// only codes whose escapes occur in the text are visited, and most texts are
// decoded in a single pass (DecodeEscapesOnePass).
//
// Text is UTF-8: an entity or a numeric reference of code c stands for the
// character U+00c (two bytes from U+0080 on: "&eacute;" and "&#233;" give
// "é"); a percent escape stands for the byte c, as addresses escape the
// bytes of their UTF-8 form ("%C3%A9" gives "é").

#include <string>
#include <string_view>

namespace skimbolt {

// The HTML 4 name of code 34, 38, 60, 62 or 160..255 ("&quot;", "&eacute;"),
// or the placeholder "&pl;" for every other code.
std::string EntityName(int code);
// True when `code` has a real entity name.
bool HasEntityName(int code);
// "&#" + code left-padded with zeros to `width` digits + ";".
std::string NumericReference(int code, int width);
// "%" + code as two lower-case hexadecimal digits.
std::string PercentEscape(int code);

// Text prepared for HTML output: existing entities decoded, then "&" and the
// characters U+00A0..U+00FF written as entities. "<", ">" and quotes stay as they are.
std::string EncodeHtml(std::string_view text);
// Text lower-cased, then per code 1..255: its lower-case percent escape, its
// numeric reference without leading zeros and its entity (the placeholder
// "&pl;" for a code without a name) decoded.
std::string DecodeLinkText(std::string_view text);
// Case kept; per code 1..255: its entity (or "&pl;"), its percent escape in
// either case, and its numeric reference with one digit width, two when
// code < 10, three when code < 100; with `unescapeQuotes`, a backslash before
// a quote or a double quote is then removed.
std::string DecodeEscapes(std::string_view text, bool unescapeQuotes);
// The same into `out` (replaced), whose storage a caller decoding text after
// text reuses; `text` must not lie in `out`.
void DecodeEscapesInto(std::string_view text, bool unescapeQuotes, std::string &out);

// The fast path of both decoders: every escape of the text replaced in one
// pass, left to right. It equals the per-code order whenever no decoded
// character can join its neighbours into a new escape; when one might (an
// "&amp;" followed by "lt;", a decoded digit beside other digits, a backslash
// with `unescapeQuotes`), it returns false and `out` is not to be used.
// `paddedNumbers`: numeric references of one to three digits with leading
// zeros (DecodeEscapes), else without them (DecodeLinkText, whose text is
// already lower case).
bool DecodeEscapesOnePass(std::string_view text, bool paddedNumbers, bool unescapeQuotes, std::string &out);

}  // namespace skimbolt
