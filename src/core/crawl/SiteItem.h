#pragma once
// One site of the session: its start URL with the walking options that apply
// to it, the state of its walk and the counters the walk produced. Main
// thread only; a walker hands its counters over through a synchronous call.

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "crawl/SiteRow.h"
#include "crawl/SiteState.h"
#include "crawl/SiteWalkerCapabilities.h"
#include "crawl/WalkJournal.h"
#include "crawl/WalkCounters.h"

namespace skimbolt {

class ISiteWalkerControl;

// Caption and the nine sub-items of a row.
struct TSiteRowTexts {
  std::string Caption;
  std::array<std::string, kSiteRowSubItems> SubItems;
};

class TSiteItem : public TWalkCounters {
 public:
  TSiteItem();
  ~TSiteItem();
  TSiteItem(const TSiteItem &) = delete;
  TSiteItem &operator=(const TSiteItem &) = delete;

  std::unique_ptr<TSiteWalkerCapabilities> Capabilities;
  std::uint8_t Level = 0;
  std::string URL;
  std::string FullURL;
  std::string SiteURL;
  std::string PageURL;
  TSiteState State = ssQueued;
  // What state 3 ("no response") adds to the state text: the failure's
  // words in parentheses, as written when it happened (kept in journals);
  // when they are a catalog text, its id, so that they are written in the
  // current language (DetailText).
  std::string StatusDetail;
  std::int32_t StatusDetailId = 0;
  // The row shows the detail after the state text (see RewriteRow).
  bool DetailShown = false;
  ISiteWalkerControl *Walker = nullptr;  // set while a walker runs the site
  TSiteRow *ListItem = nullptr;          // the row showing the item, if any
  std::int32_t StackFactor = 2;
  // Redirections of the chain that led to this site, when a walker's page
  // redirected here (0 otherwise): its own walker counts on from there, so
  // that a chain over ever new hosts ends at "AgentMaxRedirects".
  std::int32_t RedirectHops = 0;
  // Set on a site restored from a walk journal with pages walked before: the
  // next walker of the site goes on from this frontier and drops it.
  std::shared_ptr<const TSiteResume> Resume;

  // Stores the state. With a walker attached, the walker's own report is
  // refreshed and the row is left to it. Otherwise the row (when there is
  // one) is rewritten with "-" as scanned page and the bare state text; then,
  // for ssQueued only, the walk results are cleared in the item (the row
  // keeps the old figures until the next walker reports).
  void SetState(TSiteState state);

  // The detail in the current language: " (" + catalog text + ")" for a
  // detail with its id, else StatusDetail as written.
  std::string DetailText() const;
  // Texts of the row: `scannedPage` shows while the state is ssWalking ("-"
  // otherwise); with `withDetail`, state 3 is followed by DetailText.
  TSiteRowTexts RowTexts(std::string_view scannedPage, bool withDetail = true) const;
  // Writes RowTexts and the image index into the row, when there is one.
  void RewriteRow(std::string_view scannedPage, bool withDetail = true);
};

}  // namespace skimbolt
