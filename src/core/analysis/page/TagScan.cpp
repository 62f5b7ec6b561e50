#include "analysis/page/TagScan.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <random>

#include "platform/AsciiText.h"

namespace skimbolt {
namespace {

struct TTagName {
  std::string_view Name;  // lower case, after "<"
  TTagKind Kind;
};

// Room made for the tags of a kind when its first one is found: a page's
// anchors mostly fit, and the list does not grow by doubling from one.
constexpr std::size_t kTagsReserved = 32;

// "iframe" before "frame" does not matter: both are tried at every "<".
constexpr TTagName kNames[] = {
    {"a", TTagKind::Anchor},       {"link", TTagKind::Link},    {"frame", TTagKind::Frame},
    {"iframe", TTagKind::Frame},   {"img", TTagKind::Image},    {"script", TTagKind::Script},
};

// Per lower-case byte, the names that begin with it (indexes into kNames in
// their order, -1 where fewer): at a "<" only those are tried.
constexpr std::size_t kMaxNamesPerLetter = 2;  // "iframe" and "img"
constexpr auto kNamesOfFirst = [] {
  std::array<std::array<std::int8_t, kMaxNamesPerLetter>, 256> of{};
  for (auto &names : of) names.fill(-1);
  for (std::size_t i = 0; i < std::size(kNames); ++i) {
    auto &names = of[static_cast<unsigned char>(kNames[i].Name.front())];
    std::size_t k = 0;
    while (names[k] >= 0) ++k;  // past the end: no constant, the build fails
    names[k] = static_cast<std::int8_t>(i);
  }
  return of;
}();

bool IsBlank(unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }
// A byte allowed between the tag name and its ">": any other byte, NUL and
// the bytes of accented letters (0x80 and above) included.
constexpr bool IsTagByte(unsigned char c) { return c != '>'; }

bool NameAt(std::string_view text, std::size_t at, std::string_view name) {
  if (text.size() - at < name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (LowerAscii(text[at + i]) != name[i]) return false;
  return true;
}

// The first byte at or after a position that ends a tag: its ">" or a byte
// not allowed inside. The last answer is kept with the range of positions
// known to lead to it ([from_, stop_]), so that the tags that start inside a
// tag already measured do not measure it again: the pass stays linear.
class TStopFinder {
 public:
  explicit TStopFinder(std::string_view text) : text_(text) {}

  std::size_t At(std::size_t from) {
    if (computed_ && from <= stop_) {
      if (from >= from_) return stop_;
      const std::size_t p = FirstStop(from, from_);
      if (p == from_) {
        from_ = from;
        return stop_;
      }
      return p;  // a stop before the known range; the range stays as it was
    }
    from_ = from;
    stop_ = FirstStop(from, text_.size());
    computed_ = true;
    return stop_;
  }

 private:
  // The first byte in [from, to) that is no tag byte (a ">": every other
  // byte is one, which lets the library's byte search find it), else `to`.
  std::size_t FirstStop(std::size_t from, std::size_t to) const {
    static_assert(!IsTagByte('>') && IsTagByte('<') && IsTagByte('\0') && IsTagByte(0xFF));
    if (from >= to) return to;
    const void *hit = std::memchr(text_.data() + from, '>', to - from);
    return hit ? static_cast<std::size_t>(static_cast<const char *>(hit) - text_.data()) : to;
  }

  std::string_view text_;
  std::size_t from_ = 0;
  std::size_t stop_ = 0;
  bool computed_ = false;
};

// Length of "<" + name + blank when the tag of `name` begins at `lt`, else 0.
std::size_t OpeningAt(std::string_view text, std::size_t lt, std::string_view name) {
  const std::size_t p = lt + 1;
  if (!NameAt(text, p, name)) return 0;
  const std::size_t blank = p + name.size();
  if (blank >= text.size() || !IsBlank(static_cast<unsigned char>(text[blank]))) return 0;
  return blank + 1 - lt;
}

// End (one past ">") of the tag of `name` whose "<" is at `lt`, or 0.
std::size_t TagEnd(std::string_view text, std::size_t lt, std::string_view name, TStopFinder &stops) {
  const std::size_t opening = OpeningAt(text, lt, name);
  if (!opening) return 0;
  const std::size_t first = lt + opening;  // at least one byte before ">"
  if (first >= text.size() || !IsTagByte(static_cast<unsigned char>(text[first]))) return 0;
  const std::size_t stop = stops.At(first + 1);
  return (stop < text.size() && text[stop] == '>') ? stop + 1 : 0;
}

bool OpensTagOfKind(std::string_view text, TTagKind kind) {
  for (const auto &name : kNames)
    if (name.Kind == kind && OpeningAt(text, 0, name.Name)) return true;
  return false;
}

// Polynomial hash of a byte string modulo the prime 2^61 - 1, with a base
// drawn once per process: equal texts hash alike wherever they stand, and a
// page cannot be written to make many tails collide.
class TTailHash {
 public:
  static constexpr std::uint64_t kPrime = (std::uint64_t{1} << 61) - 1;

  static std::uint64_t Base() {
    static const std::uint64_t base = [] {
      std::random_device device;
      const std::uint64_t drawn = (std::uint64_t{device()} << 32) ^ device();
      return drawn % (kPrime - 1000) + 256;
    }();
    return base;
  }

  __extension__ using TWide = unsigned __int128;  // both compilers have it on 64-bit targets

  static std::uint64_t MulMod(std::uint64_t a, std::uint64_t b) {
    const TWide product = static_cast<TWide>(a) * b;
    const std::uint64_t low = static_cast<std::uint64_t>(product & kPrime);
    const std::uint64_t high = static_cast<std::uint64_t>(product >> 61);
    std::uint64_t sum = low + high;
    if (sum >= kPrime) sum -= kPrime;
    return sum;
  }

  // Hash of text[i..] for every i, from the end: h(i) = text[i] + B * h(i + 1).
  static void Suffixes(std::string_view text, std::vector<std::uint64_t> &out) {
    out.assign(text.size() + 1, 0);
    const std::uint64_t base = Base();
    for (std::size_t i = text.size(); i-- > 0;) {
      // Bytes count from 1, so that no hash of a non-empty text is 0.
      std::uint64_t h = MulMod(out[i + 1], base) + static_cast<unsigned char>(text[i]) + 1;
      if (h >= kPrime) h -= kPrime;
      out[i] = h;
    }
  }
};

// Hash of a whole tag for the table of plain tags, eight bytes a step (the
// last step reads the tag's last eight bytes, overlapping the one before),
// seeded by the process's drawn base. The table compares the texts
// themselves: the hash only spreads them.
std::uint64_t PlainTagHash(std::string_view tag) {
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
  const std::size_t n = tag.size();
  std::uint64_t h = (TTailHash::Base() ^ n) * kMultiplier;
  const auto mix = [&h](std::uint64_t word) { h = (std::rotl(h, 27) ^ word) * kMultiplier; };
  if (n >= 8) {
    std::uint64_t word;
    std::size_t i = 0;
    for (; i + 8 < n; i += 8) {
      std::memcpy(&word, tag.data() + i, 8);
      mix(word);
    }
    std::memcpy(&word, tag.data() + n - 8, 8);
    mix(word);
  } else {
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < n; ++i) word |= std::uint64_t{static_cast<unsigned char>(tag[i])} << (8 * i);
    mix(word);
  }
  return h ^ (h >> 31);  // the table's slot is taken from the low bits
}

// Tails remembered by their hash: an open-addressing table (one flat array,
// no allocation per entry) holding one tail per hash.
class TTailTable {
 public:
  // The tail of that hash, or an empty view.
  std::string_view Find(std::uint64_t hash) const {
    if (slots_.empty()) return {};
    for (std::size_t i = Slot(hash);; i = (i + 1) & (slots_.size() - 1)) {
      if (slots_[i].Hash == 0) return {};
      if (slots_[i].Hash == hash) return slots_[i].Tail;
    }
  }

  // Adds the tail unless its hash is there already (equal tails of different
  // tags need one entry; two different tails of one hash, a chance of about
  // 2^-61, would only let a repeated tag through once more).
  void Add(std::uint64_t hash, std::string_view tail) {
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    for (std::size_t i = Slot(hash);; i = (i + 1) & (slots_.size() - 1)) {
      if (slots_[i].Hash == hash) return;
      if (slots_[i].Hash == 0) {
        slots_[i] = {hash, tail};
        ++count_;
        return;
      }
    }
  }

 private:
  struct TEntry {
    std::uint64_t Hash = 0;  // hashes are never 0 (see TTailHash)
    std::string_view Tail;
  };

  std::size_t Slot(std::uint64_t hash) const { return static_cast<std::size_t>(hash) & (slots_.size() - 1); }

  void Grow() {
    std::vector<TEntry> old = std::move(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, TEntry{});
    count_ = 0;
    for (const TEntry &entry : old)
      if (entry.Hash != 0) Add(entry.Hash, entry.Tail);
  }

  std::vector<TEntry> slots_;
  std::size_t count_ = 0;
};

// Whole tags without any "<" after their first byte, compared exactly: an
// open-addressing table of views keyed by a plain hash of the text, where
// equal hashes of different texts each keep their entry.
class TPlainTagTable {
 public:
  // The table lives in `room` (emptied here), whose storage a scan into the
  // same TTagScan reuses: it starts as large as the room already is.
  explicit TPlainTagTable(std::vector<TTagScan::TSeenSlot> &room) : slots_(room) { slots_.clear(); }

  bool Contains(std::uint64_t hash, std::string_view tag) const {
    if (slots_.empty()) return false;
    for (std::size_t i = Slot(hash);; i = (i + 1) & (slots_.size() - 1)) {
      if (slots_[i].Tag.data() == nullptr) return false;
      if (slots_[i].Hash == hash && slots_[i].Tag == tag) return true;
    }
  }

  // Adds a tag that Contains refused.
  void Add(std::uint64_t hash, std::string_view tag) {
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    Place(hash, tag);
  }

 private:
  using TEntry = TTagScan::TSeenSlot;  // null data: a free slot (a tag is never empty)
  static constexpr std::size_t kFirstSlots = 64;

  std::size_t Slot(std::uint64_t hash) const { return static_cast<std::size_t>(hash) & (slots_.size() - 1); }

  void Place(std::uint64_t hash, std::string_view tag) {
    std::size_t i = Slot(hash);
    while (slots_[i].Tag.data() != nullptr) i = (i + 1) & (slots_.size() - 1);
    slots_[i] = {hash, tag};
    ++count_;
  }

  void Grow() {
    if (slots_.empty()) {
      // The room's whole storage (a power of two within it): a page like the
      // last one does not grow its table.
      slots_.assign(std::max(kFirstSlots, std::bit_floor(slots_.capacity())), TEntry{});
      return;
    }
    std::vector<TEntry> old = std::move(slots_);
    slots_.assign(old.size() * 2, TEntry{});
    count_ = 0;
    for (const TEntry &entry : old)
      if (entry.Tag.data() != nullptr) Place(entry.Hash, entry.Tag);
  }

  std::vector<TEntry> &slots_;
  std::size_t count_ = 0;
};

// The distinct tags of one kind. A tag holds a single ">", its last byte, so a
// tag contained in another is one of its tails; every tail of a kept tag that
// opens a tag of the same kind is remembered, and a new tag is dropped when it
// is one of them. The cost is linear in the length of the tags.
//
// Most tags hold no "<" but their first byte: their only such tail is the
// whole tag, kept in a table of whole tags (one plain hash of the text).
// The tails of the other tags are remembered by their polynomial hash,
// computed for all tails of a tag in one pass; a plain tag is looked up
// there too once any such tail exists. Both tables together hold exactly
// the tails the definition names.
class TKeptTags {
 public:
  TKeptTags(std::vector<std::string_view> &out, std::vector<TTagScan::TSeenSlot> &room, TTagKind kind)
      : out_(out), kind_(kind), plain_(room) {
    out_.clear();
  }

  void Offer(std::string_view tag) {
    const bool plain = tag.size() < 2 || std::memchr(tag.data() + 1, '<', tag.size() - 1) == nullptr;
    if (plain) {
      const std::uint64_t hash = PlainTagHash(tag);
      if (plain_.Contains(hash, tag)) return;
      if (hasTails_) {
        TTailHash::Suffixes(tag, hashes_);
        if (tails_.Find(hashes_[0]) == tag) return;
      }
      Keep(tag);
      plain_.Add(hash, tag);
      return;
    }
    TTailHash::Suffixes(tag, hashes_);
    if (tails_.Find(hashes_[0]) == tag) return;
    Keep(tag);
    for (std::size_t i = 0; i < tag.size(); ++i) {
      if (tag[i] == '<' && OpensTagOfKind(tag.substr(i), kind_)) {
        tails_.Add(hashes_[i], tag.substr(i));
        hasTails_ = true;
      }
    }
  }

 private:
  // The first tag of a kind gets room for a page's worth at once.
  void Keep(std::string_view tag) {
    if (out_.capacity() == 0) out_.reserve(kTagsReserved);
    out_.push_back(tag);
  }

  std::vector<std::string_view> &out_;
  TTagKind kind_;
  TPlainTagTable plain_;
  TTailTable tails_;
  bool hasTails_ = false;
  std::vector<std::uint64_t> hashes_;
};

}  // namespace

TTagScan ScanTags(std::string_view text) {
  TTagScan scan;
  ScanTags(text, scan);
  return scan;
}

void ScanTags(std::string_view text, TTagScan &scan) {
  static_assert(kTagKindCount == 5);
  const auto keep = [&scan](TTagKind kind) {
    const auto k = static_cast<std::size_t>(kind);
    return TKeptTags(scan.Tags[k], scan.SeenRoom[k], kind);
  };
  TKeptTags kept[kTagKindCount] = {keep(TTagKind::Anchor), keep(TTagKind::Link), keep(TTagKind::Frame),
                                   keep(TTagKind::Image), keep(TTagKind::Script)};
  std::array<std::size_t, kTagKindCount> resumeAt{};  // per kind: no tag starts before
  TStopFinder stops(text);

  const char *const begin = text.data();
  std::size_t p = 0;
  while (p < text.size()) {
    const void *hit = std::memchr(begin + p, '<', text.size() - p);
    if (!hit) break;
    const std::size_t lt = static_cast<std::size_t>(static_cast<const char *>(hit) - begin);
    // Most "<" open none of the names: their next byte tells at once.
    p = lt + 1;
    if (p >= text.size()) break;
    for (const std::int8_t index : kNamesOfFirst[static_cast<unsigned char>(LowerAscii(text[p]))]) {
      if (index < 0) break;
      const TTagName &name = kNames[static_cast<std::size_t>(index)];
      const auto kind = static_cast<std::size_t>(name.Kind);
      if (lt < resumeAt[kind]) continue;
      if (const std::size_t end = TagEnd(text, lt, name.Name, stops)) {
        kept[kind].Offer(text.substr(lt, end - lt));
        resumeAt[kind] = end;
      }
    }
  }
}

}  // namespace skimbolt
