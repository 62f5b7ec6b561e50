#include "text/AnsiCase.h"

namespace skimbolt {

char AnsiLowerChar(char c) noexcept {
  const auto u = static_cast<unsigned char>(c);
  if (u >= 'A' && u <= 'Z') return static_cast<char>(u + 32);
  if (u >= 192 && u <= 222 && u != 215) return static_cast<char>(u + 32);
  switch (u) {
    case 138: return static_cast<char>(154);
    case 140: return static_cast<char>(156);
    case 142: return static_cast<char>(158);
    case 159: return static_cast<char>(255);
    default: return c;
  }
}

std::string AnsiLowerCase(std::string_view text) {
  std::string out(text);
  for (char &c : out) c = AnsiLowerChar(c);
  return out;
}

}  // namespace skimbolt
