#pragma once
// One row of the site list: the texts a list view shows for one site item.
// Rows belong to the site list; a site item points to its row.

#include <array>
#include <cstddef>
#include <string>

namespace skimbolt {

class TSiteItem;
class TSiteList;

// Sub-items in order: level, links, pages, IMs, min, avg and max response
// time, scanned page, progress.
inline constexpr std::size_t kSiteRowSubItems = 9;

class TSiteRow {
 public:
  std::string Caption;  // the site item's URL
  std::array<std::string, kSiteRowSubItems> SubItems;
  int ImageIndex = 0;  // the state code
  bool Selected = false;
  TSiteItem *Data = nullptr;  // the item shown

  // Tells the owning list's observer that the texts changed.
  void Changed();

 private:
  friend class TSiteList;
  TSiteList *owner_ = nullptr;
  std::size_t index_ = 0;  // the row's place in its list (see TSiteList::IndexOf)
};

}  // namespace skimbolt
