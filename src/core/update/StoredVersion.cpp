/*
 * Reads the last blank-separated word of each version text as at most eight dot-separated unsigned
 * numbers. It pads the shorter list with zeros and compares the lists part by part, from the left.
 */
#include "update/StoredVersion.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <vector>

namespace skimbolt {

namespace {

// Parts of a version text beyond this are not read: no version has so many.
constexpr std::size_t kMaxVersionParts = 8;

// None for an empty word, a sign, a leading or trailing dot ("1.2."), a number that overflows 32
// bits, or a ninth part.
std::optional<std::vector<std::uint32_t>> VersionParts(std::string_view text) {
  // Only a space counts as the blank here. A text that ends in a space leaves an empty word, which
  // reads as none.
  const std::size_t blank = text.rfind(' ');
  if (blank != std::string_view::npos) text.remove_prefix(blank + 1);
  std::vector<std::uint32_t> parts;
  while (true) {
    if (parts.size() == kMaxVersionParts) return std::nullopt;
    std::uint32_t part = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), part);
    if (error != std::errc() || end == text.data()) return std::nullopt;
    parts.push_back(part);
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    if (text.empty()) return parts;
    if (text.front() != '.') return std::nullopt;
    text.remove_prefix(1);
  }
}

}  // namespace

TStoredVersion CompareStoredVersion(std::string_view stored, std::string_view current) {
  auto before = VersionParts(stored);
  auto now = VersionParts(current);
  if (!before || !now) return TStoredVersion::Unknown;
  const std::size_t size = std::max(before->size(), now->size());
  // Padding makes "1.2" and "1.2.0" equal.
  before->resize(size, 0);
  now->resize(size, 0);
  // Compares numbers, not text: [1,10] against [1,9] gives Newer.
  if (*before < *now) return TStoredVersion::Older;
  return *before == *now ? TStoredVersion::Same : TStoredVersion::Newer;
}

}  // namespace skimbolt
