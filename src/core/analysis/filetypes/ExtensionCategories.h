#pragma once
// The twenty-two file-type categories of the catalogue, in catalogue order
// (which is also the order of the file-type check lists), with their hive
// sub-keys and the catalog ids of their display texts.

#include <array>
#include <string_view>

#include "catalog/MessageIds.h"

namespace skimbolt {

struct TExtensionCategory {
  std::string_view Code;    // lower case, as ticked into "AcceptedTypes"
  std::string_view SubKey;  // below the catalogue's base key, with its backslash
  int DisplayTextId;        // message catalog id
};

inline constexpr std::array<TExtensionCategory, 22> kExtensionCategories{{
    {"web", "\\Web", msg::WebFiles},
    {"font", "\\Font", msg::Fonts},
    {"bitmap", "\\Bitmap", msg::BitmapImagesBitmapGraphic},
    {"audio", "\\Audio", msg::AudioMusicMusicalInstrument},
    {"video", "\\Video", msg::MoviesVideosMultimedia},
    {"vector", "\\Vector", msg::VectorImagesVectorGraphic},
    {"cad", "\\CAD", msg::Graphics3DCadFiles},
    {"db", "\\DB", msg::Databases},
    {"comp", "\\Compressed", msg::ArchivesCompressedFiles},
    {"enc", "\\Encoded", msg::EncodedEncryptedFiles},
    {"exe", "\\Executable", msg::ExecutableFilesObjectCode},
    {"disk", "\\Disk", msg::DiskISOCDDVD},
    {"system", "\\System", msg::SystemFiles},
    {"settings", "\\Settings", msg::SettingsFiles},
    {"plugin", "\\Plugin", msg::Plugins},
    {"backup", "\\Backup", msg::Backups},
    {"game", "\\Game", msg::GameFiles},
    {"doc", "\\Document", msg::DocumentsTextFiles},
    {"data", "\\Datas", msg::DataApplicationFiles},
    {"dev", "\\Dev", msg::SourceCodeScripts},
    {"emul", "\\Emul", msg::Emulators},
    {"bin", "\\Bin", msg::BinaryFiles},
}};

// The two fixed items that open every file-type check list, before the categories.
inline constexpr std::string_view kUntypedChoiceCode = "dir";
inline constexpr std::string_view kUnknownChoiceCode = "unknown";

}  // namespace skimbolt
