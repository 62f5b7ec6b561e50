#include "crawl/Frontier.h"

#include <cstring>
#include <functional>
#include <stdexcept>

namespace skimbolt {
namespace {

bool HttpAt(std::string_view text, std::size_t at) {
  static constexpr std::string_view kHttp = "http";
  if (text.size() - at < kHttp.size()) return false;
  for (std::size_t i = 0; i < kHttp.size(); ++i) {
    char c = text[at + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kHttp[i]) return false;
  }
  return true;
}

// The first place from `at` on where "http" begins (any case); npos when none.
std::size_t NextHttp(std::string_view text, std::size_t at) {
  for (; at + 4 <= text.size(); ++at)
    if ((text[at] | 0x20) == 'h' && HttpAt(text, at)) return at;
  return std::string_view::npos;
}

// The texts' buffer ends below this size: a record's offset plus one fits in
// a slot of the whole-URL table without meeting its "erased" mark.
constexpr std::size_t kMaxTextBytes = 0xFFFFFFF0u;

std::uint64_t Load64(const char *at) noexcept {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

std::uint64_t Load32(const char *at) noexcept {
  std::uint32_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// The 128-bit product of two words, its halves folded together.
std::uint64_t Fold(std::uint64_t x, std::uint64_t y) noexcept {
  __extension__ using TWide = unsigned __int128;  // both compilers have it on 64-bit targets
  const TWide product = static_cast<TWide>(x) * y;
  return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

}  // namespace

// Sixteen bytes per multiplication: two words, each mixed with a constant or
// the running value, multiplied into 128 bits and folded. The texts are URLs
// of one site, alike for long stretches, so every byte counts; the last
// bytes are read as whole words, overlapping the ones before when the length
// is not a multiple of their size. The result spreads every byte over the
// lower bits (the slot) and the upper half (the fingerprint kept there).
std::uint64_t FrontierUrlHash(std::string_view text) noexcept {
  constexpr std::uint64_t kSeed = 0xA0761D6478BD642Full;
  constexpr std::uint64_t kFirst = 0xE7037ED1A0B428DBull;
  constexpr std::uint64_t kSecond = 0x8EBC6AF09C88C6E3ull;
  const char *p = text.data();
  const std::size_t length = text.size();
  std::size_t n = length;
  std::uint64_t h = kSeed ^ (length * kFirst);
  std::uint64_t a = 0;
  std::uint64_t b = 0;
  if (n > 16) {
    for (; n > 16; p += 16, n -= 16) h = Fold(Load64(p) ^ kFirst, Load64(p + 8) ^ h);
    a = Load64(p + n - 16);
    b = Load64(p + n - 8);
  } else if (n >= 8) {
    a = Load64(p);
    b = Load64(p + n - 8);
  } else if (n >= 4) {
    a = Load32(p);
    b = Load32(p + n - 4);
  } else if (n > 0) {
    a = std::uint64_t{static_cast<unsigned char>(p[0])} << 16 |
        std::uint64_t{static_cast<unsigned char>(p[n / 2])} << 8 | static_cast<unsigned char>(p[n - 1]);
  }
  h = Fold(a ^ kFirst, b ^ h);
  return Fold(h ^ kSecond, length ^ kFirst);
}

namespace {

// Equal texts of `length` bytes, compared a word at a time.
bool SameBytes(const char *x, const char *y, std::size_t length) noexcept {
  if (length < 8) return length == 0 || std::memcmp(x, y, length) == 0;
  for (; length > 8; x += 8, y += 8, length -= 8)
    if (Load64(x) != Load64(y)) return false;
  return Load64(x + length - 8) == Load64(y + length - 8);
}

}  // namespace

bool TFrontier::IsKnown(std::string_view url) const {
  if (url.empty()) return false;
  // A whole URL of the frontier first.
  if (!whole_.empty()) {
    const std::uint64_t hash = FrontierUrlHash(url);
    const auto upper = static_cast<std::uint32_t>(hash >> 32);
    const std::size_t mask = whole_.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
      const TWholeSlot &s = whole_[slot];
      if (s.Record == 0) break;
      if (s.Record == kErased || s.Hash != upper) continue;
      const std::string_view text = TextAt(s.Record - 1);
      if (text.size() == url.size() && SameBytes(text.data(), url.data(), url.size())) return true;
    }
  }
  return IsInsideUrl(url);
}

bool TFrontier::IsInsideUrl(std::string_view url) const {
  if (HttpAt(url, 0)) {
    const auto it = tails_.lower_bound(url);
    return it != tails_.end() && tails_.key_comp().Text(*it).substr(0, url.size()) == url;
  }
  // Anything else may also run into an entry's status and separator.
  for (std::size_t i = 0; i < records_.size(); ++i)
    if (EntryText(i).find(url) != std::string::npos) return true;
  return false;
}

void TFrontier::AddPending(std::string_view url) {
  Append(url, false);
  ++pending_;
}

void TFrontier::AddTaken(std::string_view url) { Append(url, true); }

void TFrontier::Append(std::string_view url, bool taken) {
  // A URL read from this frontier (UrlAt) lies in texts_, which may move
  // when it grows below: such a URL is copied first.
  const std::less<const char *> before;
  if (!url.empty() && !before(url.data(), texts_.data()) && before(url.data(), texts_.data() + texts_.size())) {
    const std::string copy(url);
    Append(copy, taken);
    return;
  }
  const std::size_t record = texts_.size();
  if (record + kLengthBytes > kMaxTextBytes || url.size() > kMaxTextBytes - kLengthBytes - record)
    throw std::length_error("frontier texts too long");
  const auto length = static_cast<std::uint32_t>(url.size());
  texts_.resize(record + kLengthBytes + url.size());
  std::memcpy(texts_.data() + record, &length, kLengthBytes);
  if (!url.empty()) std::memcpy(texts_.data() + record + kLengthBytes, url.data(), url.size());
  records_.push_back(static_cast<std::uint32_t>(record));
  taken_.push_back(taken);
  IndexUrl(records_.size() - 1);
}

std::string_view TFrontier::TextAt(std::uint32_t record) const noexcept {
  std::uint32_t length;
  std::memcpy(&length, texts_.data() + record, kLengthBytes);
  return std::string_view(texts_.data() + record + kLengthBytes, length);
}

std::optional<std::string> TFrontier::TakeNext() {
  if (pending_ == 0) return std::nullopt;
  while (taken_[nextPending_]) ++nextPending_;
  const std::size_t index = nextPending_++;
  --pending_;
  taken_[index] = true;
  const std::uint32_t record = records_[index];
  const std::size_t cut = TextAt(record).find(kFrontierSeparator);
  if (cut != std::string_view::npos) {
    UnindexUrl(index);
    const auto length = static_cast<std::uint32_t>(cut);
    std::memcpy(texts_.data() + record, &length, kLengthBytes);
    IndexUrl(index);
  }
  return std::string(TextAt(record));
}

std::string TFrontier::RandomUrl(IRandomSource &random) const {
  if (records_.empty()) return std::string();
  const auto drawn = static_cast<std::size_t>(random.Random(static_cast<std::int32_t>(records_.size())));
  return std::string(TextAt(records_[drawn < records_.size() ? drawn : 0]));
}

std::string TFrontier::EntryText(std::size_t index) const {
  std::string entry(taken_.at(index) ? "1" : "0");
  entry += kFrontierSeparator;
  entry += TextAt(records_[index]);
  return entry;
}

void TFrontier::Clear() {
  tails_.clear();
  texts_ = {};
  records_ = {};
  taken_.clear();
  pending_ = 0;
  nextPending_ = 0;
  whole_ = {};
  wholeUsed_ = 0;
}

void TFrontier::IndexUrl(std::size_t index) {
  InsertWhole(index);
  const std::uint32_t record = records_[index];
  const std::string_view url = TextAt(record);
  for (std::size_t at = NextHttp(url, 0); at != std::string_view::npos; at = NextHttp(url, at + 1))
    tails_.insert(TTail{record, static_cast<std::uint32_t>(at)});
}

void TFrontier::UnindexUrl(std::size_t index) {
  EraseWhole(index);
  const std::uint32_t record = records_[index];
  const std::string_view url = TextAt(record);
  for (std::size_t at = NextHttp(url, 0); at != std::string_view::npos; at = NextHttp(url, at + 1)) {
    // Among the tails of that text (other entries may have the same), this entry's own.
    auto [it, end] = tails_.equal_range(url.substr(at));
    while (it != end && (it->Record != record || it->Offset != at)) ++it;
    if (it != end) tails_.erase(it);
  }
}

void TFrontier::InsertWhole(std::size_t index) {
  // The entry is in records_ already, so a rebuilt table holds it.
  if ((wholeUsed_ + 1) * 2 > whole_.size())
    RebuildWhole();
  else
    PlaceWhole(records_[index]);
}

void TFrontier::PlaceWhole(std::uint32_t record) {
  const std::uint64_t hash = FrontierUrlHash(TextAt(record));
  const std::size_t mask = whole_.size() - 1;
  std::size_t slot = hash & mask;
  while (whole_[slot].Record != 0) slot = (slot + 1) & mask;
  whole_[slot] = TWholeSlot{static_cast<std::uint32_t>(hash >> 32), record + 1};
  ++wholeUsed_;
}

void TFrontier::EraseWhole(std::size_t index) {
  if (whole_.empty()) return;
  const std::uint32_t record = records_[index];
  const std::uint64_t hash = FrontierUrlHash(TextAt(record));
  const std::size_t mask = whole_.size() - 1;
  for (std::size_t slot = hash & mask; whole_[slot].Record != 0; slot = (slot + 1) & mask) {
    if (whole_[slot].Record == record + 1) {
      // Tidiness only: a slot left behind could never answer, since every hit
      // is compared with the record's present text.
      whole_[slot].Record = kErased;  // still counted in wholeUsed_
      return;
    }
  }
}

void TFrontier::RebuildWhole() {
  // Between a quarter and half full once rebuilt: the next rebuild comes
  // after as many insertions again as the table holds.
  std::size_t size = 64;
  while (size < (records_.size() + 1) * 2) size *= 2;
  whole_.assign(size, TWholeSlot{});
  wholeUsed_ = 0;
  for (const std::uint32_t record : records_) PlaceWhole(record);
}

}  // namespace skimbolt
