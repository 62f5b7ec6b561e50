#pragma once
// Lists of site addresses: a text file of one address per line (the import
// of a site list) and the tab-separated text of a re-injection. Each item is
// sorted before any site is added, so that the import notice can say why a
// line was left out. Stateless; any thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace skimbolt {

// A list file larger than this is not a list of addresses: sixteen MiB hold
// a hundred thousand long addresses, and the whole file is read into memory.
inline constexpr std::size_t kUrlListMaxBytes = std::size_t{16} << 20;
// An item longer than this is no address: web servers refuse request lines
// beyond about eight KiB.
inline constexpr std::size_t kUrlListMaxItemBytes = 8192;

enum class TUrlListItemKind : std::int32_t {
  Web = 0,         // an address to offer as a site (http, https, or no scheme)
  NotWeb = 1,      // another scheme (file, javascript, smb...): never a site
  Unreadable = 2,  // empty, too long, holding control bytes, or not ended by a separator
};

struct TUrlListItem {
  // Trimmed of blanks and control bytes at both ends.
  std::string Text;
  TUrlListItemKind Kind = TUrlListItemKind::Web;
  bool operator==(const TUrlListItem &) const = default;
};

// The items of `text` (program text) cut at `separator`, in order. The text
// after the last separator forms an Unreadable item when it is not empty.
std::vector<TUrlListItem> SplitUrlList(std::string_view text, char separator);

// The lines of a list file as read (any bytes): decoded as a text file from
// outside (see TextFileToUtf8), cut at CR LF, LF or CR; the last line counts
// without a line end, and a last line end adds no empty line.
std::vector<TUrlListItem> ReadUrlList(std::string_view bytes);

}  // namespace skimbolt
