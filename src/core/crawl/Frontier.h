#pragma once
// The pages of one site walk: pending pages in the order they were added, and
// the pages already taken. The next page is the oldest pending one (breadth
// first).
//
// A candidate URL is known when it occurs anywhere inside a URL of the
// frontier, pending or taken: a URL that is a leading part of a known URL (a
// directory after one of its pages) counts as known too. The test is indexed
// (an ordered set of the URL tails that begin with "http", case ignored), so it
// costs a logarithmic search instead of a scan of every entry. A candidate
// equal to a whole URL, the commonest case in a walk, is found first in a flat
// table of the URLs' hashes, which costs a cache line or two where the ordered
// set walks a dozen nodes.
//
// A URL holding the character "µ" (U+00B5) is kept whole while pending; when
// it is taken it is cut there (the separator of the frontier's entry format),
// and the cut URL is what stays known afterwards. URLs are UTF-8: the bytes
// of other characters (0xB5 ends the UTF-8 form of many) never cut one.
//
// The URLs' texts lie together in one buffer, each behind its length: a hit
// of the hash table is confirmed by reading a single place, and an entry
// costs no heap block of its own. The buffer's offsets are 32-bit: the texts
// of one walk's frontier stay far below 4 GiB (the page limit bounds it); an
// add beyond that throws std::length_error.
//
// Not thread-safe: the walker guards it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/RandomSource.h"

namespace skimbolt {

// The separator of frontier entries: "µ" in UTF-8.
inline constexpr std::string_view kFrontierSeparator = "\xC2\xB5";

// The hash of a URL in the frontier's table of whole URLs: the lower bits
// place it, the upper half is kept in its slot. Any thread.
std::uint64_t FrontierUrlHash(std::string_view url) noexcept;

class TFrontier {
 public:
  TFrontier() = default;
  // Its index reads the URLs of the object itself: not copied nor moved.
  TFrontier(const TFrontier &) = delete;
  TFrontier &operator=(const TFrontier &) = delete;

  // True when `url` occurs inside some URL of the frontier.
  bool IsKnown(std::string_view url) const;
  // Appends `url` as a pending page (whether known or not).
  void AddPending(std::string_view url);
  // Appends `url` as a page already taken (a walk that goes on from a
  // journal): it is known, never taken again.
  void AddTaken(std::string_view url);
  bool HasPending() const noexcept { return pending_ > 0; }
  // Takes the oldest pending page, cut at its first "µ"; none when no page is pending.
  std::optional<std::string> TakeNext();

  std::size_t Count() const noexcept { return records_.size(); }
  std::size_t PendingCount() const noexcept { return pending_; }
  // URL of entry `index` (0..Count()-1), in the order entries were added;
  // valid until the frontier changes.
  std::string_view UrlAt(std::size_t index) const { return TextAt(records_.at(index)); }
  // URL of an entry drawn uniformly; empty when the frontier is empty.
  std::string RandomUrl(IRandomSource &random) const;
  // The entry format: "0" (pending) or "1" (taken), "µ", the URL.
  std::string EntryText(std::size_t index) const;

  void Clear();

 private:
  // A record of the text buffer: the URL's length (4 bytes, native order,
  // unaligned) followed by its bytes.
  static constexpr std::size_t kLengthBytes = 4;

  void Append(std::string_view url, bool taken);
  std::string_view TextAt(std::uint32_t record) const noexcept;
  void IndexUrl(std::size_t index);
  void UnindexUrl(std::size_t index);
  // The known test of a URL that is no whole URL of the frontier.
  bool IsInsideUrl(std::string_view url) const;
  void InsertWhole(std::size_t index);
  void PlaceWhole(std::uint32_t record);
  void EraseWhole(std::size_t index);
  void RebuildWhole();

  // A slot of the table of whole URLs: the upper half of the URL's hash (the
  // lower bits place it) and its record's offset plus one (0: empty;
  // kErased: an entry that was there). A hit is confirmed against the
  // record's text.
  struct TWholeSlot {
    std::uint32_t Hash = 0;
    std::uint32_t Record = 0;
  };
  static constexpr std::uint32_t kErased = 0xFFFFFFFFu;

  // A tail of an entry's URL: the entry's record and the offset where the
  // tail begins (a URL's length stays below 2^32). The text is read from the
  // buffer, so a tail costs a tree node and no copy of the URL.
  struct TTail {
    std::uint32_t Record = 0;
    std::uint32_t Offset = 0;
  };
  // Orders tails by their text; a text (string_view) compares with a tail.
  struct TTailOrder {
    using is_transparent = void;
    const TFrontier *Frontier = nullptr;
    std::string_view Text(const TTail &tail) const { return Frontier->TextAt(tail.Record).substr(tail.Offset); }
    bool operator()(const TTail &a, const TTail &b) const { return Text(a) < Text(b); }
    bool operator()(const TTail &a, std::string_view b) const { return Text(a) < b; }
    bool operator()(std::string_view a, const TTail &b) const { return a < Text(b); }
  };

  // The records of every entry, one after the other; a URL cut when taken
  // keeps its place (its record's length shrinks).
  std::vector<char> texts_;
  // Each entry's record offset in texts_, in the order entries were added.
  std::vector<std::uint32_t> records_;
  std::vector<bool> taken_;
  // Pending entries: how many, and the first entry that may be one (every
  // entry before it is taken; entries are only ever appended).
  std::size_t pending_ = 0;
  std::size_t nextPending_ = 0;
  // Every tail of every URL that begins with "http" (any case). A candidate
  // that begins with "http" can only occur at such a place, so it is known
  // when it begins one of these tails; other candidates are tested linearly.
  std::multiset<TTail, TTailOrder> tails_{TTailOrder{this}};
  // Open-addressed (linear probing), at most half full with erased slots
  // counted; its size is a power of two.
  std::vector<TWholeSlot> whole_;
  std::size_t wholeUsed_ = 0;
};

}  // namespace skimbolt
