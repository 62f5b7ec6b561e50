#pragma once
// How the version text of the last run (the option "Version") stands against
// this build's: the start-up checks run the post-update step only after an
// older version, never on a very first start.

#include <cstdint>
#include <string_view>

namespace skimbolt {

enum class TStoredVersion : std::uint8_t {
  Unknown = 0,  // no version in the text: a very first start ("first launch") or a damaged value
  Older = 1,
  Same = 2,
  Newer = 3,
};

// Compares the dotted numbers after the last blank of each text ("Skimbolt
// 1.2.0.3"), part by part, a missing part counting as 0. A text whose last
// word is not made of numbers and dots is Unknown; so is `stored` when
// `current` has no version.
TStoredVersion CompareStoredVersion(std::string_view stored, std::string_view current);

}  // namespace skimbolt
