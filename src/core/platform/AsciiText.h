#pragma once
// ASCII-only case helpers for protocol words (schemes, header names, tag
// names): only 'A'..'Z' are folded, every other byte is left as it is.
// Stateless; any thread.

#include <cstddef>
#include <cstring>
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

// First place where `needle` occurs in `text`, ignoring ASCII case, or npos.
// The candidates come from a byte search for the needle's first byte that is
// no letter (the same in either case), so a needle holding one, such as an
// attribute with its "=", is found at the library's search speed.
inline std::size_t FindNoCaseAscii(std::string_view text, std::string_view needle) noexcept {
  if (needle.size() > text.size()) return std::string_view::npos;
  std::size_t anchor = 0;
  while (anchor < needle.size() && LowerAscii(needle[anchor]) >= 'a' && LowerAscii(needle[anchor]) <= 'z') ++anchor;
  if (anchor == needle.size()) {  // letters only (or empty): every place in turn
    for (std::size_t i = 0; i + needle.size() <= text.size(); ++i)
      if (EqualsNoCaseAscii(text.substr(i, needle.size()), needle)) return i;
    return std::string_view::npos;
  }
  // The anchor of a match lies in [anchor, last + anchor].
  const std::size_t last = text.size() - needle.size();
  std::size_t p = anchor;
  while (p <= last + anchor) {
    const void *hit = std::memchr(text.data() + p, needle[anchor], last + anchor - p + 1);
    if (hit == nullptr) return std::string_view::npos;
    p = static_cast<std::size_t>(static_cast<const char *>(hit) - text.data());
    if (EqualsNoCaseAscii(text.substr(p - anchor, needle.size()), needle)) return p - anchor;
    ++p;
  }
  return std::string_view::npos;
}

}  // namespace skimbolt
