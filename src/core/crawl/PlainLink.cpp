#include "crawl/PlainLink.h"

#include <cstdint>
#include <cstring>

namespace skimbolt {

namespace {

// Bytes a plain link may hold after the prefix: printable ASCII without the
// query and fragment marks and without ":" (which could make the link a scheme
// of its own, refused and counted on the general path).
bool PlainByte(unsigned char ch) noexcept { return ch > 0x20 && ch < 0x7F && ch != '?' && ch != '#' && ch != ':'; }

// Eight bytes at a time: each test below tells exactly whether some byte of
// the word has the property (a borrow or carry between bytes only arises
// from a byte that has it).
constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// Some byte below `n` (n <= 128).
constexpr std::uint64_t HasByteBelow(std::uint64_t word, std::uint64_t n) noexcept {
  return (word - kOnes * n) & ~word & kHighBits;
}
// Some byte above `n` (n <= 127).
constexpr std::uint64_t HasByteAbove(std::uint64_t word, std::uint64_t n) noexcept {
  return ((word + kOnes * (127 - n)) | word) & kHighBits;
}
// Some byte equal to `ch`.
constexpr std::uint64_t HasByte(std::uint64_t word, unsigned char ch) noexcept {
  const std::uint64_t x = word ^ (kOnes * ch);
  return (x - kOnes) & ~x & kHighBits;
}

bool WordPlain(const char *at) noexcept {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return !(HasByteBelow(word, 0x21) | HasByteAbove(word, 0x7E) | HasByte(word, '?') | HasByte(word, '#') |
           HasByte(word, ':'));
}

bool AllPlain(std::string_view text) noexcept {
  const char *p = text.data();
  std::size_t n = text.size();
  if (n < 8) {
    for (; n > 0; ++p, --n)
      if (!PlainByte(static_cast<unsigned char>(*p))) return false;
    return true;
  }
  for (; n > 8; p += 8, n -= 8)
    if (!WordPlain(p)) return false;
  // The last eight bytes, overlapping the word before when need be.
  return WordPlain(p + n - 8);
}

}  // namespace

void TPlainLinkBase::Reset(const TURI *base) {
  Prefix.clear();
  Stem.clear();
  if (!base || !base->IsValid() || (base->Protocol != "http" && base->Protocol != "https") ||
      !base->UserName.empty() || !base->Password.empty() || base->Host.empty())
    return;
  Prefix = base->GetPrefix();
  Stem = Prefix;
  Stem += base->Path.empty() ? std::string_view("/") : std::string_view(base->Path);
}

bool PlainLinkFullURL(std::string_view link, const TPlainLinkBase &base, std::string &full) {
  if (!base.Usable() || link.empty()) return false;
  const std::string_view prefix = base.Prefix;
  if (link.size() > prefix.size() && link.starts_with(prefix) && link[prefix.size()] == '/') {
    if (!AllPlain(link.substr(prefix.size()))) return false;
    full.assign(link);
    return true;
  }
  // Relative: no leading dot ("./", "../" are climbed on the general path).
  if (link.front() == '.' || !AllPlain(link)) return false;
  full.assign(link.front() == '/' ? prefix : std::string_view(base.Stem));
  full += link;
  return true;
}

}  // namespace skimbolt
