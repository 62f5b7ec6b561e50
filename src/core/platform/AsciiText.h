#pragma once
// ASCII-only case helpers for protocol words (schemes, header names, tag
// names): only 'A'..'Z' are folded, every other byte is left as it is.
// Stateless; any thread.

#include <cstddef>
#include <string>
#include <string_view>

namespace skimbolt {

constexpr char LowerAscii(char c) noexcept { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string LowerAsciiText(std::string_view text) {
  std::string out(text);
  for (char &c : out) c = LowerAscii(c);
  return out;
}

// The two texts are equal, ignoring ASCII case.
constexpr bool EqualsNoCaseAscii(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

// `text` begins with `prefix`, ignoring ASCII case.
constexpr bool StartsWithNoCaseAscii(std::string_view text, std::string_view prefix) noexcept {
  return text.size() >= prefix.size() && EqualsNoCaseAscii(text.substr(0, prefix.size()), prefix);
}

}  // namespace skimbolt
