#include "text/Padding.h"

#include <string>

namespace skimbolt {

std::string ZeroPad(std::int64_t n, int width) {
  std::string digits = std::to_string(n < 0 ? -n : n);
  const int sign = n < 0 ? 1 : 0;
  if (static_cast<int>(digits.size()) + sign < width)
    digits.insert(0, static_cast<std::size_t>(width - sign) - digits.size(), '0');
  return sign ? "-" + digits : digits;
}

std::string PadRight(int n, std::string_view pad, std::string_view text) {
  const std::size_t width = n < 0 ? 0 : static_cast<std::size_t>(n);
  std::string out(text.substr(0, width));
  if (pad.empty()) return out;
  while (out.size() < width) out.append(pad);
  return out;
}

std::string PadLeft(int n, std::string_view pad, std::string_view text) {
  const std::size_t width = n < 0 ? 0 : static_cast<std::size_t>(n);
  std::string out(text.size() > width ? text.substr(text.size() - width) : text);
  if (pad.empty()) return out;
  std::string prefix;
  while (prefix.size() + out.size() < width) prefix.append(pad);
  return prefix + out;
}

std::string PadCentre(int n, std::string_view pad, std::string_view text) {
  const int length = static_cast<int>(text.size());
  const int a = (n - length) / 2;  // C++ division truncates toward zero
  return PadRight(n, pad, PadLeft(length + a, pad, text));
}

}  // namespace skimbolt
