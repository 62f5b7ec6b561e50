#pragma once
// One pass over a page that finds the tags read by the page analysis: "<a",
// "<link", "<frame" and "<iframe", "<img" and "<script", each followed by a
// blank, at least one more byte, and ">" (name case ignored). Any byte but ">"
// may stand between the name and ">": NUL and the bytes of accented letters
// (0x80 and above) too, so that <a href="/café.html"> is read. The pass is
// linear in the length of the text.
//
// Per kind the tags come in order of first appearance, each distinct text
// once: a tag equal to or contained in a tag already listed is left out.
// Tags of one kind do not overlap (the search goes on after the ">" of a tag
// found), while tags of different kinds are found independently: the text
// "<a <img x>" holds an anchor and an image.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace skimbolt {

enum class TTagKind : std::size_t { Anchor, Link, Frame, Image, Script };
inline constexpr std::size_t kTagKindCount = 5;

struct TTagScan {
  // Views into the scanned text: valid while it lives unchanged.
  std::array<std::vector<std::string_view>, kTagKindCount> Tags;

  const std::vector<std::string_view> &Of(TTagKind kind) const { return Tags[static_cast<std::size_t>(kind)]; }

  // Room of the scan's tables of tags already seen, per kind: it means
  // nothing between scans; a scan into the same value reuses its storage.
  struct TSeenSlot {
    std::uint64_t Hash = 0;
    std::string_view Tag;
  };
  std::array<std::vector<TSeenSlot>, kTagKindCount> SeenRoom;
};

TTagScan ScanTags(std::string_view text);
// The same into `scan`, whose lists are replaced and whose storage (lists
// and room) is reused: a caller scanning page after page keeps one.
void ScanTags(std::string_view text, TTagScan &scan);

}  // namespace skimbolt
