/*
 * Lowers a code point with libunistring's uc_tolower, and passes anything past U+10FFFF through
 * unchanged.
 */
#include "platform/UnicodeCase.h"

#include <unicase.h>

namespace skimbolt {

char32_t UnicodeSimpleLower(char32_t codePoint) noexcept {
  constexpr char32_t kLastCodePoint = 0x10FFFF;
  if (codePoint > kLastCodePoint) return codePoint;
  return static_cast<char32_t>(uc_tolower(static_cast<ucs4_t>(codePoint)));
}

}  // namespace skimbolt
