#pragma once
// The twenty-two file-type categories of the catalogue, in catalogue order
// (which is also the order of the file-type check lists), with their hive
// sub-keys and the catalog ids of their display texts.

#include <array>
#include <string_view>

namespace skimbolt {

struct TExtensionCategory {
  std::string_view Code;    // lower case, as ticked into "AcceptedTypes"
  std::string_view SubKey;  // below the catalogue's base key, with its backslash
  int DisplayTextId;        // message catalog id
};

inline constexpr std::array<TExtensionCategory, 22> kExtensionCategories{{
    {"web", "\\Web", 2260},
    {"font", "\\Font", 2245},
    {"bitmap", "\\Bitmap", 2237},
    {"audio", "\\Audio", 2238},
    {"video", "\\Video", 2239},
    {"vector", "\\Vector", 2256},
    {"cad", "\\CAD", 2253},
    {"db", "\\DB", 2257},
    {"comp", "\\Compressed", 2250},
    {"enc", "\\Encoded", 2252},
    {"exe", "\\Executable", 2249},
    {"disk", "\\Disk", 2251},
    {"system", "\\System", 2247},
    {"settings", "\\Settings", 2248},
    {"plugin", "\\Plugin", 2246},
    {"backup", "\\Backup", 2254},
    {"game", "\\Game", 2255},
    {"doc", "\\Document", 2258},
    {"data", "\\Datas", 2259},
    {"dev", "\\Dev", 2262},
    {"emul", "\\Emul", 2261},
    {"bin", "\\Bin", 2263},
}};

// The two fixed items that open every file-type check list, before the categories.
inline constexpr std::string_view kUntypedChoiceCode = "dir";
inline constexpr int kUntypedChoiceTextId = 2236;
inline constexpr std::string_view kUnknownChoiceCode = "unknown";
inline constexpr int kUnknownChoiceTextId = 2235;

}  // namespace skimbolt
