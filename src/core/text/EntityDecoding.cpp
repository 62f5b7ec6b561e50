#include "text/EntityDecoding.h"

#include <algorithm>
#include <array>
#include <bit>
#include <bitset>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/AsciiText.h"
#include "text/Utf8Text.h"
#include "text/RepeatedReplace.h"

namespace skimbolt {

namespace {

constexpr const char *kPlaceholder = "&pl;";

// Names of the codes 160..255 in code order.
constexpr std::array<const char *, 96> kLatin1Names = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",
    "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",
    "acute",  "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12",
    "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil",
    "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde",
    "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",
    "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",
    "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",
    "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave",
    "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};

constexpr const char *BareName(int code) {
  switch (code) {
    case 34: return "quot";
    case 38: return "amp";
    case 60: return "lt";
    case 62: return "gt";
    default: return code >= 160 && code <= 255 ? kLatin1Names[static_cast<std::size_t>(code - 160)] : nullptr;
  }
}

// An entity name of at most 8 bytes packed into one 64-bit word, its first
// byte lowest (a name never holds a NUL, so the packing is unique).
constexpr std::uint64_t PackName(std::string_view name) {
  std::uint64_t key = 0;
  for (std::size_t i = 0; i < name.size(); ++i) key |= std::uint64_t{static_cast<unsigned char>(name[i])} << (8 * i);
  return key;
}

// The entity names in an open-addressed table built at compile time: one
// multiplication and, mostly, one probe per lookup.
class TNameTable {
 public:
  constexpr TNameTable() {
    for (int code = 1; code <= 255; ++code)
      if (const char *bare = BareName(code)) Insert(PackName(bare), code);
  }
  // Code of a packed name (never 0), 0 when unknown.
  constexpr int Find(std::uint64_t key) const {
    for (std::size_t slot = SlotOf(key);; slot = (slot + 1) & kMask) {
      if (keys_[slot] == key) return codes_[slot];
      if (keys_[slot] == 0) return 0;
    }
  }

 private:
  static constexpr std::size_t kSlots = 1024;  // more than four times the names
  static constexpr std::size_t kMask = kSlots - 1;
  static constexpr std::size_t SlotOf(std::uint64_t key) {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 54) & kMask;
  }
  constexpr void Insert(std::uint64_t key, int code) {
    std::size_t slot = SlotOf(key);
    while (keys_[slot] != 0) slot = (slot + 1) & kMask;
    keys_[slot] = key;
    codes_[slot] = static_cast<std::uint8_t>(code);
  }
  std::array<std::uint64_t, kSlots> keys_{};
  std::array<std::uint8_t, kSlots> codes_{};
};

constexpr TNameTable kNameTable;
constexpr std::uint64_t kPlaceholderKey = PackName("pl");

// Code of an entity name without "&" and ";" (case-sensitive); 0 when unknown.
int CodeOfName(std::string_view name) {
  if (name.empty() || name.size() > sizeof(std::uint64_t)) return 0;
  return kNameTable.Find(PackName(name));
}

// The two byte classes of the decoders, looked up (they are asked of nearly
// every byte around an escape).
constexpr bool IsAlnumByte(unsigned c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
constexpr std::array<bool, 256> kAlnumBytes = [] {
  std::array<bool, 256> bytes{};
  for (unsigned c = 0; c < 256; ++c) bytes[c] = IsAlnumByte(c);
  return bytes;
}();
constexpr std::array<bool, 256> kEscapeBytes = [] {
  std::array<bool, 256> bytes{};
  for (unsigned c = 0; c < 256; ++c) bytes[c] = c == '&' || c == '%' || c == '#' || c == ';' || IsAlnumByte(c);
  return bytes;
}();

inline bool IsAlnum(char c) { return kAlnumBytes[static_cast<unsigned char>(c)]; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Which escapes a decoder looks at.
struct TEscapeKinds {
  bool percent;
  bool numeric;
  bool placeholder;  // "&pl;" counts for every code without a name
};

using TCodeSet = std::bitset<256>;

// Every code whose escapes of the given kinds occur in the text. It may name
// more codes than needed (such a code's pass changes nothing), never fewer.
TCodeSet ScanEscapes(const std::string &text, TEscapeKinds kinds) {
  TCodeSet codes;
  const char *marks = kinds.percent ? "&%" : "&";
  for (std::size_t p = text.find_first_of(marks); p != std::string::npos; p = text.find_first_of(marks, p + 1)) {
    if (text[p] == '%') {
      if (p + 2 < text.size()) {
        int high = HexValue(text[p + 1]), low = HexValue(text[p + 2]);
        if (high >= 0 && low >= 0) codes.set(static_cast<std::size_t>(high * 16 + low));
      }
      continue;
    }
    std::size_t q = p + 1;
    if (kinds.numeric && q < text.size() && text[q] == '#') {
      std::size_t digits = ++q;
      int value = 0;
      while (q < text.size() && q - digits < 4 && text[q] >= '0' && text[q] <= '9') value = value * 10 + (text[q++] - '0');
      if (q > digits && q - digits <= 3 && q < text.size() && text[q] == ';' && value <= 255)
        codes.set(static_cast<std::size_t>(value));
      continue;
    }
    while (q < text.size() && q - p <= 7 && IsAlnum(text[q])) ++q;
    if (q == p + 1 || q >= text.size() || text[q] != ';') continue;
    const std::string_view name(text.data() + p + 1, q - p - 1);
    if (int code = CodeOfName(name)) {
      codes.set(static_cast<std::size_t>(code));
    } else if (kinds.placeholder && name == "pl") {
      for (int c = 1; c <= 255; ++c)
        if (!BareName(c)) codes.set(static_cast<std::size_t>(c));
    }
  }
  codes.reset(0);  // code 0 is never decoded
  return codes;
}

// Replaces `search` repeatedly; true when the text changed.
bool Decode(std::string &text, const std::string &search, std::string_view decoded) {
  if (text.find(search) == std::string::npos) return false;
  text = ReplaceRepeatedly(text, search, decoded);
  return true;
}

// What an entity or a numeric reference of `code` stands for: the character
// U+0001..U+00FF, in UTF-8.
std::string CharacterOf(int code) {
  std::string out;
  AppendUtf8(out, static_cast<char32_t>(code));
  return out;
}

// What a percent escape of `code` stands for: the byte itself (an address
// escapes the bytes of its UTF-8 form one by one).
std::string ByteOf(int code) { return std::string(1, static_cast<char>(code)); }

// Every "%" + the two hex digits of `code`, in either case, replaced once,
// left to right (a produced character is not looked at again).
bool DecodePercentEitherCase(std::string &text, int code) {
  const std::string escape = PercentEscape(code);
  std::size_t p = text.find('%');
  if (p == std::string::npos) return false;
  std::string out;
  std::size_t copied = 0;
  bool changed = false;
  for (; p != std::string::npos; p = text.find('%', p + 1)) {
    if (p + 2 >= text.size()) break;
    // escape[1..2] are ASCII digits or a-f, so lower-casing matches either case
    if (LowerAscii(text[p + 1]) == escape[1] && LowerAscii(text[p + 2]) == escape[2]) {
      out.append(text, copied, p - copied);
      out.push_back(static_cast<char>(code));
      copied = p + 3;
      p += 2;
      changed = true;
    }
  }
  if (!changed) return false;
  out.append(text, copied, std::string::npos);
  text = std::move(out);
  return true;
}

// Visits, in increasing order, the codes above `after` that the scan names;
// `decode` returns true when it changed the text, after which the text is
// scanned again (a decoded code can produce escapes of higher codes).
template <typename TDecode>
void DecodeCodes(std::string &text, int after, TEscapeKinds kinds, TDecode decode) {
  TCodeSet codes = ScanEscapes(text, kinds);
  for (int code = after + 1; code <= 255; ++code) {
    if (!codes.test(static_cast<std::size_t>(code))) continue;
    if (decode(code)) codes = ScanEscapes(text, kinds);
  }
}

inline bool IsEscapeChar(char c) { return kEscapeBytes[static_cast<unsigned char>(c)]; }

// Length of the escape that starts at text[p] and its code (0 when none):
// an entity name or "&pl;", a numeric reference of one to three digits
// (`paddedNumbers`) or without leading zeros, a percent escape of two hex
// digits. Codes 0 and above 255 are never escapes.
std::size_t EscapeAt(std::string_view text, std::size_t p, bool paddedNumbers, int &code) {
  const std::size_t n = text.size();
  if (text[p] == '%') {
    if (p + 2 >= n) return 0;
    const int high = HexValue(text[p + 1]), low = HexValue(text[p + 2]);
    if (high < 0 || low < 0 || high + low == 0) return 0;
    code = high * 16 + low;
    return 3;
  }
  std::size_t q = p + 1;
  if (q < n && text[q] == '#') {
    const std::size_t digits = ++q;
    int value = 0;
    while (q < n && q - digits < 4 && text[q] >= '0' && text[q] <= '9') value = value * 10 + (text[q++] - '0');
    const std::size_t width = q - digits;
    if (width == 0 || width > 3 || q >= n || text[q] != ';' || value == 0 || value > 255) return 0;
    if (!paddedNumbers && text[digits] == '0') return 0;
    code = value;
    return q + 1 - p;
  }
  // The word read below takes the first byte as the lowest.
  static_assert(std::endian::native == std::endian::little);
  std::uint64_t key = 0;
  if (q + sizeof key <= n) {
    // The eight bytes after "&" in one word: the name is what precedes the
    // first ";" among them. Every known name is made of letters and digits,
    // so a name found in the table is one, and one that is not is no escape
    // whatever its bytes (no name is longer than seven bytes).
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + q, sizeof word);
    constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighBits = 0x8080808080808080ull;
    const std::uint64_t x = word ^ (kOnes * ';');
    // The lowest byte flagged is the first ";" (a borrow only flags bytes above it).
    const std::uint64_t semicolons = (x - kOnes) & ~x & kHighBits;
    if (semicolons == 0) return 0;
    const auto length = static_cast<unsigned>(std::countr_zero(semicolons)) / 8;
    if (length == 0) return 0;
    const std::uint64_t nameBytes = (std::uint64_t{1} << (8 * length)) - 1;
    // A NUL adds nothing to the packed name ("lt" NUL would read as "lt"):
    // a name holding one is no escape (the lowest zero flagged is exact).
    const std::uint64_t zeros = (word - kOnes) & ~word & kHighBits;
    if ((zeros & nameBytes) != 0) return 0;
    key = word & nameBytes;
    q += length;
  } else {
    // Near the text's end, byte by byte (at most 7 bytes, see PackName).
    for (unsigned shift = 0; q < n && q - p <= 7 && IsAlnum(text[q]); ++q, shift += 8)
      key |= std::uint64_t{static_cast<unsigned char>(text[q])} << shift;
    if (q == p + 1 || q >= n || text[q] != ';') return 0;
  }
  code = kNameTable.Find(key);
  if (code == 0 && key == kPlaceholderKey) code = 1;  // the first code without a name takes every "&pl;"
  return code == 0 ? 0 : q + 1 - p;
}

// True when the character `code`, written in place of the escape
// text[p, end), can never become part of an escape, whatever the other
// escapes of the text become: its neighbours that could join it are
// characters that no decoding changes.
bool DecodedCharStaysAlone(std::string_view text, std::size_t p, std::size_t end, char c) {
  if (!IsEscapeChar(c)) return true;
  const std::size_t n = text.size();
  const bool before = p > 0 && IsEscapeChar(text[p - 1]);
  const bool after = end < n && IsEscapeChar(text[end]);
  switch (c) {
    case '&': {
      // Starts an escape only when letters, digits or "#" then ";" follow;
      // none is longer than "&" + 6 letters + ";".
      for (std::size_t k = end; k < n && k < end + 8; ++k) {
        const char d = text[k];
        if (d == ';' || d == '%' || d == '&') return false;
        if (!IsAlnum(d) && d != '#') return true;
      }
      return true;
    }
    case '%': return !after;
    case '#':
    case ';': return !before;
    default: return !before && !after;  // a letter or a digit
  }
}

}  // namespace

bool DecodeEscapesOnePass(std::string_view text, bool paddedNumbers, bool unescapeQuotes, std::string &out) {
  out.clear();
  if (unescapeQuotes && text.find('\\') != std::string_view::npos) return false;
  const std::size_t n = text.size();
  const char *const data = text.data();
  // Next "&" and next "%" at or after the scan position, n when none.
  auto next = [&](char mark, std::size_t from) {
    const void *at = from < n ? std::memchr(data + from, mark, n - from) : nullptr;
    return at ? static_cast<std::size_t>(static_cast<const char *>(at) - data) : n;
  };
  std::size_t nextAmp = next('&', 0), nextPercent = next('%', 0);
  std::size_t copied = 0;
  for (std::size_t p = std::min(nextAmp, nextPercent); p < n; p = std::min(nextAmp, nextPercent)) {
    int code = 0;
    const std::size_t length = EscapeAt(text, p, paddedNumbers, code);
    const std::size_t resume = length == 0 ? p + 1 : p + length;
    if (nextAmp < resume) nextAmp = next('&', resume);
    if (nextPercent < resume) nextPercent = next('%', resume);
    if (length == 0) continue;
    // A character above U+007F is written in bytes above 0x7F, none of
    // which can join an escape, just as the byte of a percent escape.
    const char decoded = static_cast<char>(code);
    if ((unescapeQuotes && decoded == '\\') || !DecodedCharStaysAlone(text, p, p + length, decoded)) return false;
    if (out.empty()) out.reserve(n);  // the decoded text is never longer
    out.append(data + copied, p - copied);
    if (text[p] == '%' || code < 0x80) {
      out.push_back(decoded);
    } else {
      const char bytes[2] = {static_cast<char>(0xC0 | (code >> 6)), static_cast<char>(0x80 | (code & 0x3F))};
      out.append(bytes, 2);
    }
    copied = resume;
  }
  out.append(data + copied, n - copied);
  return true;
}

std::string EntityName(int code) {
  const char *bare = (code >= 0 && code <= 255) ? BareName(code) : nullptr;
  return bare ? "&" + std::string(bare) + ";" : kPlaceholder;
}

bool HasEntityName(int code) { return code >= 0 && code <= 255 && BareName(code) != nullptr; }

std::string NumericReference(int code, int width) {
  std::string digits = std::to_string(code);
  if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
  return "&#" + digits + ";";
}

std::string PercentEscape(int code) {
  static const char hex[] = "0123456789abcdef";
  const auto u = static_cast<unsigned>(code) & 0xFFu;
  return std::string{'%', hex[u >> 4], hex[u & 15u]};
}

std::string EncodeHtml(std::string_view input) {
  std::string text(input);
  DecodeCodes(text, 0, TEscapeKinds{false, false, false},
              [&](int code) { return HasEntityName(code) && Decode(text, EntityName(code), CharacterOf(code)); });
  // "&" becomes "&amp;", then the characters U+00A0..U+00FF their entities;
  // the entities written in the second step keep their "&". Other
  // characters, and bytes that are not UTF-8, stay as they are.
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    const std::size_t length = Utf8SequenceAt(text, i, cp);
    if (text[i] == '&') out += "&amp;";
    else if (length == 2 && cp >= 160 && cp <= 255) out += EntityName(static_cast<int>(cp));
    else out.append(text, i, length == 0 ? 1 : length);
    i += length == 0 ? 1 : length;
  }
  return out;
}

std::string DecodeLinkText(std::string_view input) {
  std::string text = Utf8LowerCase(input);
  std::string fast;
  if (DecodeEscapesOnePass(text, false, false, fast)) return fast;
  DecodeCodes(text, 0, TEscapeKinds{true, true, true}, [&](int code) {
    const std::string character = CharacterOf(code);
    bool changed = Decode(text, PercentEscape(code), ByteOf(code));
    changed |= Decode(text, NumericReference(code, 1), character);
    changed |= Decode(text, EntityName(code), character);
    return changed;
  });
  return text;
}

namespace {

// DecodeEscapes by its definition, code after code: for the texts where the
// one pass may differ from it.
std::string DecodeEscapesPerCode(std::string_view input, bool unescapeQuotes) {
  std::string text(input);
  auto decodeCode = [&](int code) {
    const std::string character = CharacterOf(code);
    bool changed = Decode(text, EntityName(code), character);
    changed |= DecodePercentEitherCase(text, code);
    changed |= Decode(text, NumericReference(code, 1), character);
    if (code < 10) changed |= Decode(text, NumericReference(code, 2), character);
    if (code < 100) changed |= Decode(text, NumericReference(code, 3), character);
    if (unescapeQuotes && text.find('\\') != std::string::npos) {
      changed |= Decode(text, "\\'", "'");
      changed |= Decode(text, "\\\"", "\"");
    }
    return changed;
  };
  // The quotes are unescaped after every code, so also after code 1 when no
  // escape of code 1 occurs; later codes only need it when they changed the text.
  decodeCode(1);
  DecodeCodes(text, 1, TEscapeKinds{true, true, true}, decodeCode);
  return text;
}

}  // namespace

std::string DecodeEscapes(std::string_view input, bool unescapeQuotes) {
  std::string out;
  DecodeEscapesInto(input, unescapeQuotes, out);
  return out;
}

void DecodeEscapesInto(std::string_view input, bool unescapeQuotes, std::string &out) {
  if (DecodeEscapesOnePass(input, true, unescapeQuotes, out)) return;
  out = DecodeEscapesPerCode(input, unescapeQuotes);
}

}  // namespace skimbolt
