#pragma once
// Text in a character encoding turned into UTF-8, through the C library's
// converter (iconv). The encodings are those a web page may be written in,
// named as the web names them; which encoding a page uses is decided above
// this layer (see text/PageEncoding.h). Bytes that do not decode become
// U+FFFD. Stateless; any thread (each call opens its own converter).

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace skimbolt {

// The encodings of the web. Replacement decodes any non-empty input to a
// single U+FFFD (labels of encodings that are unsafe to decode).
enum class TTextEncoding : std::uint8_t {
  Utf8 = 0,
  Windows1252 = 1,
  Ibm866 = 2,
  Iso8859_2 = 3,
  Iso8859_3 = 4,
  Iso8859_4 = 5,
  Iso8859_5 = 6,
  Iso8859_6 = 7,
  Iso8859_7 = 8,
  Iso8859_8 = 9,
  Iso8859_8I = 10,
  Iso8859_10 = 11,
  Iso8859_13 = 12,
  Iso8859_14 = 13,
  Iso8859_15 = 14,
  Iso8859_16 = 15,
  Koi8R = 16,
  Koi8U = 17,
  Macintosh = 18,
  Windows874 = 19,
  Windows1250 = 20,
  Windows1251 = 21,
  Windows1253 = 22,
  Windows1254 = 23,
  Windows1255 = 24,
  Windows1256 = 25,
  Windows1257 = 26,
  Windows1258 = 27,
  MacCyrillic = 28,
  Gbk = 29,
  Gb18030 = 30,
  Big5 = 31,
  EucJp = 32,
  Iso2022Jp = 33,
  ShiftJis = 34,
  EucKr = 35,
  Utf16Be = 36,
  Utf16Le = 37,
  UserDefined = 38,
  Replacement = 39,
};
inline constexpr std::size_t kTextEncodingCount = 40;

// The encoding's name on the web ("UTF-8", "windows-1252", "Shift_JIS"...).
std::string_view TextEncodingName(TTextEncoding encoding);
// The encoding of a name as TextEncodingName writes it (ASCII case ignored).
std::optional<TTextEncoding> TextEncodingOfName(std::string_view name);

// No bound on the length of a decoded text.
inline constexpr std::size_t kUnboundedText = std::numeric_limits<std::size_t>::max();

struct TDecodedText {
  std::string Text;          // UTF-8
  std::size_t Replaced = 0;  // U+FFFD written for bytes that did not decode
  bool Converted = false;    // false: the input read as itself (valid UTF-8, or ASCII in a
                             // code page that keeps ASCII) and was kept as it is
  bool Cut = false;          // the text would have passed the bound asked for: it ends
                             // at the last whole character within it, the rest is left out
};

// `bytes` in `from` as UTF-8, as ConvertToUtf8 gives it, only faster: UTF-8
// input that is already valid (and a page of plain ASCII in a single-byte
// code page) costs one validation pass and is handed back unchanged; a
// single-byte code page is read through what the converter said of each of
// its 256 bytes (asked once per encoding and kept).
// The text is at most `maxBytes` long: decoding may make a text three times
// longer than its bytes (a single-byte code page's letters above ASCII, or
// bytes that read as U+FFFD), so a bound on the bytes received does not bound
// the text. A longer text is cut at the last character boundary within the
// bound and marked Cut; it is never built much past the bound (a single-byte
// code page's not at all; others stop within a piece of the converter's
// input, a few hundred kilobytes of bytes). Replaced of a cut text may count
// bytes past the cut.
TDecodedText DecodeToUtf8(std::string bytes, TTextEncoding from, std::size_t maxBytes = kUnboundedText);
// The same through the converter always, with no shortcut.
TDecodedText ConvertToUtf8(std::string_view bytes, TTextEncoding from);

// How many leading bytes of `text` are well-formed UTF-8 (no overlong forms,
// surrogates or values past U+10FFFF): text.size() when all of it is.
std::size_t Utf8ValidLength(std::string_view text);
// How many leading bytes of the well-formed UTF-8 `text` fit in `maxBytes`
// without splitting a character: text.size() when all of it fits.
std::size_t Utf8LengthWithin(std::string_view text, std::size_t maxBytes);

}  // namespace skimbolt
