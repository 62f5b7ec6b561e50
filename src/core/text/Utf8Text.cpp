#include "text/Utf8Text.h"

#include <cstdint>
#include <cstring>

#include "platform/AsciiText.h"
#include "platform/UnicodeCase.h"
#include "text/AnsiText.h"

namespace skimbolt {

namespace {

constexpr std::uint64_t kEachByte = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// Eight ASCII bytes (all below 128) with A-Z lowered: a byte's high bit is
// set in `atLeastA` when it is 'A' or above and in `aboveZ` when above 'Z';
// no sum carries into the next byte because every byte is below 128.
std::uint64_t LowerAsciiWord(std::uint64_t word) noexcept {
  const std::uint64_t atLeastA = word + kEachByte * (128 - 'A');
  const std::uint64_t aboveZ = word + kEachByte * (127 - 'Z');
  const std::uint64_t upper = atLeastA & ~aboveZ & kHighBits;
  return word | (upper >> 2);  // 0x80 >> 2 is 0x20, the case bit
}

// Writes the UTF-8 form of `cp` (at most U+10FFFF) to `out`; answers its length.
std::size_t EncodeUtf8(char32_t cp, char *out) noexcept {
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (cp >> 18));
  out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return 4;
}

// Lowers, in place, the character or stray byte at data[k] of a text of n
// bytes; answers its length.
std::size_t LowerCharAt(char *data, std::size_t n, std::size_t k) {
  if (static_cast<unsigned char>(data[k]) < 0x80) {
    data[k] = LowerAscii(data[k]);
    return 1;
  }
  char32_t cp = 0;
  const std::size_t length = Utf8SequenceAt(std::string_view(data, n), k, cp);
  if (length == 0) return 1;  // a stray byte stays as it is
  const char32_t lower = UnicodeSimpleLower(cp);
  char encoded[4];
  if (lower != cp && EncodeUtf8(lower, encoded) == length) std::memcpy(data + k, encoded, length);
  return length;
}

}  // namespace

std::size_t Utf8SequenceAt(std::string_view text, std::size_t i, char32_t &cp) {
  const auto lead = static_cast<unsigned char>(text[i]);
  std::size_t extra = 0;
  if (lead < 0x80) {
    cp = lead;
    return 1;
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1, cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2, cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3, cp = lead & 0x07;
  } else {
    return 0;
  }
  if (i + extra >= text.size()) return 0;
  for (std::size_t k = 1; k <= extra; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (next & 0x3F);
  }
  // Overlong three- and four-byte forms, surrogates and values past U+10FFFF.
  if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
      (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
    return 0;
  return extra + 1;
}

void AppendUtf8(std::string &out, char32_t cp) {
  char encoded[4];
  out.append(encoded, EncodeUtf8(cp, encoded));
}

bool IsValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    const std::size_t length = Utf8SequenceAt(text, i, cp);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string WellFormedUtf8(std::string_view text) {
  constexpr char32_t kReplacementCharacter = 0xFFFD;
  if (IsValidUtf8(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    const std::size_t length = Utf8SequenceAt(text, i, cp);
    if (length == 0) {
      AppendUtf8(out, kReplacementCharacter);
      ++i;
    } else {
      out.append(text, i, length);
      i += length;
    }
  }
  return out;
}

bool HasNonAscii(std::string_view text) noexcept {
  std::size_t k = 0;
  for (; k + 8 <= text.size(); k += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + k, 8);
    if ((word & kHighBits) != 0) return true;
  }
  for (; k < text.size(); ++k)
    if (static_cast<unsigned char>(text[k]) >= 0x80) return true;
  return false;
}

std::size_t Utf8CharCount(std::string_view text) noexcept {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++count) {
    char32_t cp = 0;
    const std::size_t length = Utf8SequenceAt(text, i, cp);
    i += length == 0 ? 1 : length;
  }
  return count;
}

std::string Utf8LowerCase(std::string_view text) {
  std::string out;
  Utf8LowerCaseInto(text, out);
  return out;
}

void Utf8LowerCaseInto(std::string_view text, std::string &out) {
  out.assign(text);
  char *data = out.data();
  const std::size_t n = out.size();
  std::size_t k = 0;
  while (k + 8 <= n) {
    std::uint64_t word;
    std::memcpy(&word, data + k, 8);
    if ((word & kHighBits) == 0) {
      word = LowerAsciiWord(word);
      std::memcpy(data + k, &word, 8);
      k += 8;
    } else {
      // Up to the first byte of the word that is not ASCII, then that character.
      while (static_cast<unsigned char>(data[k]) < 0x80) {
        data[k] = LowerAscii(data[k]);
        ++k;
      }
      k += LowerCharAt(data, n, k);
    }
  }
  // The last bytes (fewer than eight): when the text's last eight bytes are
  // all ASCII, as one word again (its bytes already lowered are ASCII
  // letters or other ASCII bytes, which lowering leaves as they are).
  if (k < n && n >= 8) {
    std::uint64_t word;
    std::memcpy(&word, data + n - 8, 8);
    if ((word & kHighBits) == 0) {
      word = LowerAsciiWord(word);
      std::memcpy(data + n - 8, &word, 8);
      k = n;
    }
  }
  // Otherwise byte by byte: ASCII ones here, at once.
  while (k < n) {
    if (static_cast<unsigned char>(data[k]) < 0x80) {
      data[k] = LowerAscii(data[k]);
      ++k;
    } else {
      k += LowerCharAt(data, n, k);
    }
  }
}

std::string StoredTextToUtf8(std::string_view bytes) {
  if (IsValidUtf8(bytes)) return std::string(bytes);
  return AnsiToUtf8(bytes);
}

std::string TextFileToUtf8(std::string_view bytes) {
  if (bytes.starts_with(kUtf8ByteOrderMark)) bytes.remove_prefix(kUtf8ByteOrderMark.size());
  return StoredTextToUtf8(bytes);
}

}  // namespace skimbolt
