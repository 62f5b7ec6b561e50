/*
 * Upper-cases a-z at the start of the text and after any byte that is not an ASCII letter or
 * digit.
 */
#include "text/TitleCase.h"

namespace skimbolt {
namespace {
bool IsAsciiAlnum(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
}  // namespace

std::string TitleCase(std::string_view text) {
  std::string out(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    // Every byte of 0x80 and above counts as a break, so "éa" gives "éA". Upper-casing a byte does
    // not change whether it is a letter, so reading the updated `out` gives the same result as
    // reading the input.
    if (i == 0 || !IsAsciiAlnum(static_cast<unsigned char>(out[i - 1]))) out[i] = Upper(out[i]);
  }
  return out;
}

}  // namespace skimbolt
