#pragma once
// The character encoding of a fetched page, and the page turned into UTF-8
// once, as it comes in; every later step reads UTF-8.
//
// The encoding is decided as browsers decide it:
//   1. a byte-order mark (UTF-8, UTF-16BE, UTF-16LE), which is then dropped;
//   2. the charset parameter of the HTTP "Content-Type";
//   3. for an XML document (a feed), the encoding of its XML declaration, and
//      UTF-8 when the declaration names none;
//   4. a <meta charset> or <meta http-equiv="Content-Type" content="...;
//      charset=..."> found by the prescan of the first 1024 bytes;
//   5. windows-1252, the web's default for pages that declare nothing.
// A label that names no known encoding is passed over as if absent. Labels
// mean what the table in data/text/encoding_labels.txt says ("latin1" and
// "us-ascii" are windows-1252, "utf8" is UTF-8...).
//
// Stateless; any thread (the label table is read once, thread-safely).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/TextEncoding.h"

namespace skimbolt {

// The bytes the prescan of a page's declarations reads at most.
inline constexpr std::size_t kEncodingPrescanBytes = 1024;

// Where a page's encoding came from.
enum class TEncodingSource : std::uint8_t {
  ByteOrderMark = 0,
  Transport = 1,       // the HTTP Content-Type's charset
  XmlDeclaration = 2,  // <?xml ... encoding="..."?>, or UTF-8 for a declaration without one
  MetaDeclaration = 3,
  Default = 4,
};

struct TPageEncoding {
  TTextEncoding Encoding = TTextEncoding::Windows1252;
  TEncodingSource Source = TEncodingSource::Default;
  std::size_t BomLength = 0;  // bytes of the byte-order mark at the start, when Source is ByteOrderMark
};

// The encoding a label names (white space around it and ASCII case ignored).
std::optional<TTextEncoding> EncodingOfLabel(std::string_view label);
// The encoding of the charset parameter of a Content-Type value, when it has
// one that names a known encoding.
std::optional<TTextEncoding> EncodingOfContentType(std::string_view contentType);
// The encoding declared by a meta element within the first
// kEncodingPrescanBytes bytes; a declaration that is not complete within them
// is not read. UTF-16 declared this way means UTF-8 (the bytes were read as
// ASCII to find it), x-user-defined means windows-1252.
std::optional<TTextEncoding> PrescanMetaEncoding(std::string_view bytes);
// The encoding of an XML document's declaration at its start; none when the
// text does not begin with one.
std::optional<TTextEncoding> XmlDeclarationEncoding(std::string_view bytes);

TPageEncoding SniffPageEncoding(std::string_view bytes, std::string_view contentType);

struct TPageText {
  std::string Text;  // UTF-8, without the byte-order mark
  TPageEncoding Encoding;
  std::size_t Replaced = 0;  // U+FFFD written for bytes that did not decode
  bool Cut = false;          // the text passed the bound asked for and ends at it (see DecodeToUtf8)
};

// A page's bytes as UTF-8 text. A page in UTF-8 that is valid costs one
// validation pass and keeps its buffer. The text is at most `maxTextBytes`
// long: a page may grow up to three times as it is decoded, so a caller that
// bounded the bytes it read bounds the text again here; a longer text is cut
// at a character boundary and marked Cut.
TPageText DecodePage(std::string bytes, std::string_view contentType, std::size_t maxTextBytes = kUnboundedText);

}  // namespace skimbolt
