/*
 * Pads and cuts texts to widths counted in UTF-8 characters: OffsetOfChar turns a character count
 * into a byte offset for cutting, and Utf8CharCount measures what is left, so PadCentre is built
 * from PadLeft followed by PadRight.
 */
#include "text/Padding.h"

#include <algorithm>
#include <string>

#include "text/Utf8Text.h"

namespace skimbolt {

// The minus sign counts toward the width: ZeroPad(-7, 4) pads "7" with two zeros to "007" and
// returns "-007".
std::string ZeroPad(std::int64_t n, int width) {
  std::string digits = std::to_string(n < 0 ? -n : n);
  const int sign = n < 0 ? 1 : 0;
  if (static_cast<int>(digits.size()) + sign < width)
    digits.insert(0, static_cast<std::size_t>(width - sign) - digits.size(), '0');
  return sign ? "-" + digits : digits;
}

namespace {

// Byte offset of character `count` of the text (its size when shorter).
std::size_t OffsetOfChar(std::string_view text, std::size_t count) {
  std::size_t i = 0;
  for (; i < text.size() && count > 0; --count) {
    char32_t cp = 0;
    const std::size_t length = Utf8SequenceAt(text, i, cp);
    // A length of 0 is stepped over as one byte, so the loop always advances.
    i += length == 0 ? 1 : length;
  }
  return i;
}

std::size_t WidthOf(int n) { return n < 0 ? 0 : static_cast<std::size_t>(n); }

}  // namespace

// Widths count characters, not bytes: a UTF-8 character is never cut.
std::string PadRight(int n, std::string_view pad, std::string_view text) {
  const std::size_t width = WidthOf(n);
  std::string out(text.substr(0, OffsetOfChar(text, width)));
  if (pad.empty()) return out;
  const std::size_t padLength = Utf8CharCount(pad);
  for (std::size_t length = Utf8CharCount(out); length < width; length += padLength) out.append(pad);
  return out;
}

std::string PadLeft(int n, std::string_view pad, std::string_view text) {
  const std::size_t width = WidthOf(n);
  const std::size_t length = Utf8CharCount(text);
  std::string out(length > width ? text.substr(OffsetOfChar(text, length - width)) : text);
  if (pad.empty()) return out;
  const std::size_t padLength = Utf8CharCount(pad);
  std::string prefix;
  // Counting starts at the kept length, so a text already as long as the width gets no prefix:
  // PadLeft(3, "0", "12345") keeps "345" and adds nothing.
  for (std::size_t total = std::min(length, width); total < width; total += padLength) prefix.append(pad);
  return prefix + out;
}

std::string PadCentre(int n, std::string_view pad, std::string_view text) {
  const int length = static_cast<int>(Utf8CharCount(text));
  // This is negative when the text is longer than n, so both calls cut: for n 3 and "abcdef", a is
  // -1, PadLeft keeps "bcdef" and PadRight then keeps "bcd".
  const int a = (n - length) / 2;  // C++ division truncates toward zero
  return PadRight(n, pad, PadLeft(length + a, pad, text));
}

}  // namespace skimbolt
