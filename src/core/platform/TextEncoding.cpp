#include "platform/TextEncoding.h"

#include <iconv.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <stdexcept>

#include "platform/AsciiText.h"

namespace skimbolt {
namespace {

struct TEncodingInfo {
  TTextEncoding Encoding;
  std::string_view Name;       // the web's name
  const char *ConverterName;   // the C library converter's name; null: decoded here
  bool ByteWise;               // one byte is one character, whatever stands around it
};

// Where the web's decoder of an encoding is a superset of a classic code page,
// the converter of the superset is named (Big5 with the Hong Kong additions,
// Shift_JIS and EUC-KR as the Windows code pages, GBK decoded as GB18030).
// Byte-wise: a single-byte code page whose converter reads each byte alone
// (windows-1255 and windows-1258 are not: their converters combine a letter
// with the accent after it).
constexpr std::array<TEncodingInfo, kTextEncodingCount> kEncodings = {{
    {TTextEncoding::Utf8, "UTF-8", "UTF-8", false},
    {TTextEncoding::Windows1252, "windows-1252", "CP1252", true},
    {TTextEncoding::Ibm866, "IBM866", "IBM866", true},
    {TTextEncoding::Iso8859_2, "ISO-8859-2", "ISO-8859-2", true},
    {TTextEncoding::Iso8859_3, "ISO-8859-3", "ISO-8859-3", true},
    {TTextEncoding::Iso8859_4, "ISO-8859-4", "ISO-8859-4", true},
    {TTextEncoding::Iso8859_5, "ISO-8859-5", "ISO-8859-5", true},
    {TTextEncoding::Iso8859_6, "ISO-8859-6", "ISO-8859-6", true},
    {TTextEncoding::Iso8859_7, "ISO-8859-7", "ISO-8859-7", true},
    {TTextEncoding::Iso8859_8, "ISO-8859-8", "ISO-8859-8", true},
    {TTextEncoding::Iso8859_8I, "ISO-8859-8-I", "ISO-8859-8", true},
    {TTextEncoding::Iso8859_10, "ISO-8859-10", "ISO-8859-10", true},
    {TTextEncoding::Iso8859_13, "ISO-8859-13", "ISO-8859-13", true},
    {TTextEncoding::Iso8859_14, "ISO-8859-14", "ISO-8859-14", true},
    {TTextEncoding::Iso8859_15, "ISO-8859-15", "ISO-8859-15", true},
    {TTextEncoding::Iso8859_16, "ISO-8859-16", "ISO-8859-16", true},
    {TTextEncoding::Koi8R, "KOI8-R", "KOI8-R", true},
    {TTextEncoding::Koi8U, "KOI8-U", "KOI8-RU", true},
    {TTextEncoding::Macintosh, "macintosh", "MACINTOSH", true},
    {TTextEncoding::Windows874, "windows-874", "CP874", true},
    {TTextEncoding::Windows1250, "windows-1250", "CP1250", true},
    {TTextEncoding::Windows1251, "windows-1251", "CP1251", true},
    {TTextEncoding::Windows1253, "windows-1253", "CP1253", true},
    {TTextEncoding::Windows1254, "windows-1254", "CP1254", true},
    {TTextEncoding::Windows1255, "windows-1255", "CP1255", false},
    {TTextEncoding::Windows1256, "windows-1256", "CP1256", true},
    {TTextEncoding::Windows1257, "windows-1257", "CP1257", true},
    {TTextEncoding::Windows1258, "windows-1258", "CP1258", false},
    {TTextEncoding::MacCyrillic, "x-mac-cyrillic", "MAC-CYRILLIC", true},
    {TTextEncoding::Gbk, "GBK", "GB18030", false},
    {TTextEncoding::Gb18030, "gb18030", "GB18030", false},
    {TTextEncoding::Big5, "Big5", "BIG5-HKSCS", false},
    {TTextEncoding::EucJp, "EUC-JP", "EUC-JP", false},
    {TTextEncoding::Iso2022Jp, "ISO-2022-JP", "ISO-2022-JP", false},
    {TTextEncoding::ShiftJis, "Shift_JIS", "WINDOWS-31J", false},
    {TTextEncoding::EucKr, "EUC-KR", "CP949", false},
    {TTextEncoding::Utf16Be, "UTF-16BE", "UTF-16BE", false},
    {TTextEncoding::Utf16Le, "UTF-16LE", "UTF-16LE", false},
    {TTextEncoding::UserDefined, "x-user-defined", nullptr, false},
    {TTextEncoding::Replacement, "replacement", nullptr, false},
}};

const TEncodingInfo &InfoOf(TTextEncoding encoding) {
  const auto index = static_cast<std::size_t>(encoding);
  if (index >= kEncodings.size()) throw std::invalid_argument("unknown text encoding");
  return kEncodings[index];
}

constexpr std::string_view kReplacementChar = "\xEF\xBF\xBD";  // U+FFFD

void AppendCodePoint(std::string &out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The well-formed sequence at `at` (its length), or 0; then `subpart` is the
// length of its maximal well-formed beginning (at least 1), which one U+FFFD
// stands for.
std::size_t Utf8SequenceAt(std::string_view text, std::size_t at, std::size_t &subpart) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
  const unsigned char lead = byte(0);
  subpart = 1;
  if (lead < 0x80) return 1;
  std::size_t need = 0;
  unsigned char low = 0x80, high = 0xBF;  // range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 3;
    if (lead == 0xE0) low = 0xA0;  // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    return 0;
  }
  for (std::size_t k = 1; k < need; ++k) {
    if (at + k >= text.size()) return 0;
    const unsigned char b = byte(k);
    if (k == 1 ? (b < low || b > high) : (b < 0x80 || b > 0xBF)) return 0;
    subpart = k + 1;
  }
  return need;
}

// Opens a converter to UTF-8 and closes it when leaving.
class TConverter {
 public:
  explicit TConverter(const char *from) : cd_(iconv_open("UTF-8", from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error(std::string("no converter from ") + from);
  }
  ~TConverter() { iconv_close(cd_); }
  TConverter(const TConverter &) = delete;
  TConverter &operator=(const TConverter &) = delete;

  // Appends the conversion of `input` to `out`. Returns 0 when all of it was
  // read; otherwise the errno of the stop (EILSEQ at a sequence that does not
  // decode, EINVAL at one cut by the end) with `input` moved to it. `last`:
  // the input ends the text (a stateful converter is then brought back to
  // its first state; a piece of a text keeps its state for the next piece).
  int Convert(std::string_view &input, std::string &out, bool last = true) {
    // Enough for any single-byte encoding; grown when a converter needs more.
    std::size_t room = input.size() * 3 + 16;
    char *in = const_cast<char *>(input.data());
    std::size_t inLeft = input.size();
    for (;;) {
      const std::size_t used = out.size();
      out.resize(used + room);
      char *outStart = out.data() + used;
      char *outPtr = outStart;
      std::size_t outLeft = room;
      const std::size_t done = iconv(cd_, &in, &inLeft, &outPtr, &outLeft);
      const int error = done == static_cast<std::size_t>(-1) ? errno : 0;
      out.resize(used + static_cast<std::size_t>(outPtr - outStart));
      input = std::string_view(in, inLeft);
      if (error == E2BIG) {
        room = inLeft * 4 + 16;
        continue;
      }
      if (error == 0 && last) {
        // Flush a stateful converter (ISO-2022-JP) back to its first state.
        char flush[16];
        char *flushPtr = flush;
        std::size_t flushLeft = sizeof flush;
        iconv(cd_, nullptr, nullptr, &flushPtr, &flushLeft);
        out.append(flush, static_cast<std::size_t>(flushPtr - flush));
      }
      return error;
    }
  }

 private:
  iconv_t cd_;
};

// How many bytes one U+FFFD stands for when `input` does not decode at its start.
std::size_t UndecodableLength(std::string_view input, TTextEncoding from) {
  if (from == TTextEncoding::Utf16Be || from == TTextEncoding::Utf16Le) return std::min<std::size_t>(2, input.size());
  return 1;
}

// Each well-formed run is kept as it is (what a converter from UTF-8 to UTF-8
// writes for it); each ill-formed sequence is one U+FFFD, as a browser reads
// it. Stops once the text is longer than `maxBytes`.
TDecodedText ConvertUtf8(std::string_view bytes, std::size_t maxBytes) {
  TDecodedText result;
  result.Converted = true;
  result.Text.reserve(std::min(bytes.size(), maxBytes));
  while (!bytes.empty() && result.Text.size() <= maxBytes) {
    const std::size_t valid = Utf8ValidLength(bytes);
    const std::size_t room = maxBytes - result.Text.size();
    if (valid > room) {
      // The whole characters within the bound and the one that passes it:
      // the text is then longer than the bound, which the caller cuts.
      std::size_t end = Utf8LengthWithin(bytes.substr(0, valid), room) + 1;
      while (end < valid && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80) ++end;
      result.Text.append(bytes.substr(0, end));
      break;
    }
    result.Text.append(bytes.substr(0, valid));
    bytes.remove_prefix(valid);
    if (bytes.empty()) break;
    std::size_t subpart = 1;
    Utf8SequenceAt(bytes, 0, subpart);
    result.Text += kReplacementChar;
    ++result.Replaced;
    bytes.remove_prefix(subpart);
  }
  return result;
}

// What each byte of a byte-wise code page reads as, asked of the converter
// once per encoding and kept: a page is then decoded by looking its bytes up,
// some ten times faster than a call of the converter over the page.
struct TByteMap {
  std::array<std::array<char, 4>, 256> Utf8{};
  std::array<std::uint8_t, 256> Length{};  // bytes of Utf8 used
  std::array<bool, 256> Undecodable{};     // the byte reads as U+FFFD
  bool AsciiKept = true;                   // every byte below 0x80 reads as itself
};

const TByteMap &ByteMapOf(TTextEncoding encoding) {
  static std::array<std::once_flag, kTextEncodingCount> built;
  static std::array<TByteMap, kTextEncodingCount> maps;
  const auto index = static_cast<std::size_t>(encoding);
  std::call_once(built[index], [&] {
    TByteMap &map = maps[index];
    for (int b = 0; b < 256; ++b) {
      const char byte = static_cast<char>(b);
      const TDecodedText one = ConvertToUtf8(std::string_view(&byte, 1), encoding);
      // Single-byte code pages stay within the first plane: three UTF-8 bytes.
      if (one.Text.size() > 3) throw std::logic_error("a byte-wise code page read a byte as more than a character");
      std::memcpy(map.Utf8[b].data(), one.Text.data(), one.Text.size());
      map.Length[b] = static_cast<std::uint8_t>(one.Text.size());
      map.Undecodable[b] = one.Replaced > 0;
      if (b < 0x80 && one.Text != std::string_view(&byte, 1)) map.AsciiKept = false;
    }
  });
  return maps[index];
}

// How many leading bytes of `text` are ASCII.
std::size_t AsciiLength(std::string_view text) {
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, sizeof word);
    if (word & 0x8080808080808080ull) break;
  }
  while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
  return i;
}

// How much of `bytes` reads into at most `maxBytes` of text: the leading
// bytes (Input) and the length of their text (Text).
struct TByteWiseRun {
  std::size_t Input = 0;
  std::size_t Text = 0;
};
TByteWiseRun ByteWiseRunWithin(const TByteMap &map, std::string_view bytes, std::size_t maxBytes) {
  TByteWiseRun run;
  for (; run.Input < bytes.size(); ++run.Input) {
    const std::size_t length = map.Length[static_cast<unsigned char>(bytes[run.Input])];
    if (run.Text + length > maxBytes) break;
    run.Text += length;
  }
  return run;
}

TDecodedText DecodeByteWise(std::string bytes, TTextEncoding from, std::size_t maxBytes) {
  const TByteMap &map = ByteMapOf(from);
  TDecodedText result;
  // A byte reads as three UTF-8 bytes at most; each is copied four bytes wide.
  std::size_t room = bytes.size() * 3 + 1;
  // Only input longer than a third of the bound may pass it: it is measured
  // first and cut before it is read, so that the text is never built longer.
  if (bytes.size() > maxBytes / 3) {
    const TByteWiseRun run = ByteWiseRunWithin(map, bytes, maxBytes);
    if (run.Input < bytes.size()) {
      bytes.resize(run.Input);
      result.Cut = true;
    }
    room = run.Text + 4;
  }
  const std::size_t ascii = map.AsciiKept ? AsciiLength(bytes) : 0;
  if (ascii == bytes.size()) {
    // All ASCII, which reads as itself: the text is already UTF-8.
    result.Text = std::move(bytes);
    return result;
  }
  result.Converted = true;
  std::string &out = result.Text;
  out.resize(room);
  std::memcpy(out.data(), bytes.data(), ascii);
  char *o = out.data() + ascii;
  const std::size_t size = bytes.size();
  for (std::size_t i = ascii; i < size;) {
    if (map.AsciiKept) {
      while (i + 8 <= size) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, sizeof word);
        if (word & 0x8080808080808080ull) break;
        std::memcpy(o, &word, sizeof word);
        o += 8;
        i += 8;
      }
      if (i >= size) break;
    }
    const auto b = static_cast<unsigned char>(bytes[i++]);
    std::memcpy(o, map.Utf8[b].data(), 4);
    o += map.Length[b];
    result.Replaced += map.Undecodable[b];
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
  return result;
}

}  // namespace

std::string_view TextEncodingName(TTextEncoding encoding) { return InfoOf(encoding).Name; }

std::optional<TTextEncoding> TextEncodingOfName(std::string_view name) {
  for (const auto &info : kEncodings)
    if (EqualsNoCaseAscii(info.Name, name)) return info.Encoding;
  return std::nullopt;
}

std::size_t Utf8ValidLength(std::string_view text) {
  std::size_t i = 0;
  const std::size_t size = text.size();
  while (i < size) {
    // ASCII bytes by blocks (sixty-four with the vector unit, else
    // thirty-two), then eight at a time: most of a page.
#if defined(__SSE2__)
    while (i + 64 <= size) {
      const auto *block = reinterpret_cast<const __m128i *>(text.data() + i);
      const __m128i any = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(block), _mm_loadu_si128(block + 1)),
                                       _mm_or_si128(_mm_loadu_si128(block + 2), _mm_loadu_si128(block + 3)));
      if (_mm_movemask_epi8(any) != 0) break;
      i += 64;
    }
#else
    while (i + 32 <= size) {
      std::uint64_t words[4];
      std::memcpy(words, text.data() + i, sizeof words);
      if ((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080ull) break;
      i += 32;
    }
#endif
    while (i + 8 <= size) {
      std::uint64_t word;
      std::memcpy(&word, text.data() + i, sizeof word);
      if (word & 0x8080808080808080ull) break;
      i += 8;
    }
    if (i >= size) break;
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    std::size_t subpart = 0;
    const std::size_t length = Utf8SequenceAt(text, i, subpart);
    if (length == 0) return i;
    i += length;
  }
  return size;
}

namespace {

// ConvertToUtf8, stopped once the text is longer than `maxBytes` (the
// caller cuts it): a page that decodes past the bound is never built whole.
// The converter reads kConvertPiece bytes at a time.
constexpr std::size_t kConvertPiece = 256 * 1024;

TDecodedText ConvertWithin(std::string_view bytes, TTextEncoding from, std::size_t maxBytes) {
  const TEncodingInfo &info = InfoOf(from);
  TDecodedText result;
  result.Converted = true;
  if (bytes.empty()) return result;
  if (from == TTextEncoding::Utf8) return ConvertUtf8(bytes, maxBytes);
  if (from == TTextEncoding::Replacement) {
    result.Text = kReplacementChar;
    result.Replaced = 1;
    return result;
  }
  if (from == TTextEncoding::UserDefined) {
    // ASCII as it is; each other byte a character of the private use area.
    result.Text.reserve(std::min(bytes.size(), maxBytes));
    for (const char c : bytes) {
      if (result.Text.size() > maxBytes) break;
      const auto b = static_cast<unsigned char>(c);
      AppendCodePoint(result.Text, b < 0x80 ? char32_t{b} : char32_t{0xF780} + (b - 0x80));
    }
    return result;
  }
  TConverter converter(info.ConverterName);
  std::string_view rest = bytes;
  while (!rest.empty() && result.Text.size() <= maxBytes) {
    const bool last = rest.size() <= kConvertPiece;
    std::string_view piece = rest.substr(0, kConvertPiece);
    const std::size_t pieceSize = piece.size();
    const int error = converter.Convert(piece, result.Text, last);
    rest.remove_prefix(pieceSize - piece.size());
    if (error == 0) continue;
    // A sequence cut by the end of a piece: the next piece begins with it.
    if (error == EINVAL && !last && piece.size() < pieceSize) continue;
    if (error == EINVAL) {  // cut by the end of the text
      result.Text += kReplacementChar;
      ++result.Replaced;
      break;
    }
    if (error != EILSEQ) throw std::runtime_error("text conversion failed");
    const auto b = static_cast<unsigned char>(rest.front());
    // The five bytes windows-1252 leaves unassigned are read as the C1
    // controls of the same value, as browsers read them.
    if (from == TTextEncoding::Windows1252 && (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D)) {
      AppendCodePoint(result.Text, b);
      rest.remove_prefix(1);
      continue;
    }
    result.Text += kReplacementChar;
    ++result.Replaced;
    rest.remove_prefix(UndecodableLength(rest, from));
  }
  return result;
}

}  // namespace

TDecodedText ConvertToUtf8(std::string_view bytes, TTextEncoding from) {
  return ConvertWithin(bytes, from, kUnboundedText);
}

std::size_t Utf8LengthWithin(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text.size();
  std::size_t length = maxBytes;
  while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  return length;
}

TDecodedText DecodeToUtf8(std::string bytes, TTextEncoding from, std::size_t maxBytes) {
  TDecodedText result;
  if (from == TTextEncoding::Utf8 && Utf8ValidLength(bytes) == bytes.size()) {
    result.Text = std::move(bytes);
  } else if (InfoOf(from).ByteWise) {
    result = DecodeByteWise(std::move(bytes), from, maxBytes);
  } else {
    result = ConvertWithin(bytes, from, maxBytes);
  }
  if (result.Text.size() > maxBytes) {
    result.Text.resize(Utf8LengthWithin(result.Text, maxBytes));
    // What was cut off is given back, not kept beside the text.
    result.Text.shrink_to_fit();
    result.Cut = true;
  }
  return result;
}

}  // namespace skimbolt
