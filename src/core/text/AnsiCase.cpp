#include "text/AnsiCase.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace skimbolt {

namespace {

constexpr char LowerOf(unsigned u) noexcept {
  if (u >= 'A' && u <= 'Z') return static_cast<char>(u + 32);
  if (u >= 192 && u <= 222 && u != 215) return static_cast<char>(u + 32);
  switch (u) {
    case 138: return static_cast<char>(154);
    case 140: return static_cast<char>(156);
    case 142: return static_cast<char>(158);
    case 159: return static_cast<char>(255);
    default: return static_cast<char>(u);
  }
}

constexpr std::array<char, 256> kLower = [] {
  std::array<char, 256> table{};
  for (unsigned u = 0; u < 256; ++u) table[u] = LowerOf(u);
  return table;
}();
static_assert(kLower['A'] == 'a' && kLower[215] == static_cast<char>(215) && kLower[159] == static_cast<char>(255));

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

}  // namespace

namespace ansi_case_detail {
constinit const std::array<char, 256> kLowerTable = kLower;
}  // namespace ansi_case_detail

std::string AnsiLowerCase(std::string_view text) {
  std::string out;
  AnsiLowerCaseInto(text, out);
  return out;
}

void AnsiLowerCaseInto(std::string_view text, std::string &out) {
  out.assign(text);
  char *data = out.data();
  const std::size_t n = out.size();
  std::size_t k = 0;
  for (; k + 8 <= n; k += 8) {
    std::uint64_t word;
    std::memcpy(&word, data + k, 8);
    if ((word & kHighBits) == 0) {
      word = LowerAsciiWord(word);
      std::memcpy(data + k, &word, 8);
    } else {
      for (std::size_t j = k; j < k + 8; ++j) data[j] = kLower[static_cast<unsigned char>(data[j])];
    }
  }
  for (; k < n; ++k) data[k] = kLower[static_cast<unsigned char>(data[k])];
}

}  // namespace skimbolt
