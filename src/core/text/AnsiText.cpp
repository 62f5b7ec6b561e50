/*
 * Converts Windows-1252 text to UTF-8 and makes control characters visible as backslash escapes,
 * with an inverse for the record form. AnsiToUtf8 maps each input byte through AppendAnsiByte.
 * EscapeControlChars reads bytes from 0x80 up as UTF-8 sequences where it can, and falls back to
 * single code-page bytes where it cannot. UnescapeControlChars reads back only the escapes the
 * record form writes and leaves any other backslash as it is.
 */
#include "text/AnsiText.h"

#include <array>

#include "text/Utf8Text.h"

namespace skimbolt {
namespace {

// Windows-1252 bytes 0x80..0x9F and the characters they stand for (0: unused).
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The UTF-8 form of one code-page byte (see AnsiToUtf8).
void AppendAnsiByte(std::string &out, unsigned char byte) {
  // Bytes below 0x80 are ASCII, which UTF-8 writes unchanged.
  if (byte < 0x80) {
    out.push_back(static_cast<char>(byte));
  } else if (byte < 0xA0) {
    // A zero slot falls back to the byte itself as a C1 control: 0x81 becomes U+0081.
    const char32_t mapped = kHighControls[byte - 0x80];
    AppendUtf8(out, mapped != 0 ? mapped : byte);
  } else {
    // Bytes 0xA0..0xFF equal their code points: 0xE9 becomes U+00E9, two UTF-8 bytes.
    AppendUtf8(out, byte);
  }
}

}  // namespace

std::string AnsiToUtf8(std::string_view text) {
  std::string out;
  // The extra eighth leaves room for high bytes, which grow to two or three bytes.
  out.reserve(text.size() + text.size() / 8);
  for (const char c : text) AppendAnsiByte(out, static_cast<unsigned char>(c));
  return out;
}



namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

void AppendHexEscape(std::string &out, std::string_view prefix, unsigned value, int digits) {
  out += prefix;
  // Digits go from the most significant down: value 0x85 with four digits gives "0085".
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHexDigits[(value >> shift) & 0xF];
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The value of `digits` hex digits at `at`, or -1.
int HexAt(std::string_view text, std::size_t at, std::size_t digits) {
  // Too few characters left means no escape.
  if (at + digits > text.size()) return -1;
  int value = 0;
  for (std::size_t k = 0; k < digits; ++k) {
    const int digit = HexValue(text[at + k]);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

}  // namespace

std::string EscapeControlChars(std::string_view text, TControlEscaping how) {
  const bool record = how == TControlEscaping::Record;
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x80) {
      char32_t cp = 0;
      const std::size_t length = Utf8SequenceAt(text, i, cp);
      // A two-byte sequence below U+00A0 is a C1 control.
      if (length == 2 && cp < 0xA0) {
        AppendHexEscape(out, "\\u", static_cast<unsigned>(cp), 4);
      } else if (length > 0) {
        out.append(text.substr(i, length));
      } else if (byte < 0xA0) {
        AppendHexEscape(out, "\\x", byte, 2);
      } else {
        out += static_cast<char>(byte);
      }
      i += length > 0 ? length : 1;
      continue;
    }
    switch (byte) {
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += record ? "\\t" : "\t"; break;
      case '\\': out += record ? "\\\\" : "\\"; break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          AppendHexEscape(out, "\\x", byte, 2);
        } else {
          out += static_cast<char>(byte);
        }
    }
    ++i;
  }
  return out;
}

std::string UnescapeControlChars(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char kind = text[i + 1];
    if (kind == 't' || kind == 'r' || kind == 'n' || kind == '\\') {
      out += kind == 't' ? '\t' : kind == 'r' ? '\r' : kind == 'n' ? '\n' : '\\';
      ++i;
    } else if (const int value = kind == 'x' ? HexAt(text, i + 2, 2) : -1; value >= 0) {
      out += static_cast<char>(value);
      i += 3;
    } else if (const int code = kind == 'u' ? HexAt(text, i + 2, 4) : -1; code >= 0x80 && code < 0xA0) {
      AppendUtf8(out, static_cast<char32_t>(code));
      i += 5;
    } else {
      out += text[i];  // the next character is read on its own
    }
  }
  return out;
}

}  // namespace skimbolt
