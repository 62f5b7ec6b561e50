#pragma once
// The add-site operation as walkers and session loading see it (the crawl
// driver implements it). Main thread only.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace skimbolt {

class TSiteWalkerCapabilities;

// Why an address was not added as a site.
enum class TAddSiteRefusal {
  None = 0,
  Extension = 1,  // the document's extension is refused by the settings
  Scheme = 2,     // neither http nor https
  NoTls = 3,      // https while secure sites are off
  Invalid = 4,    // not a valid site address (no host, no dot in the host...)
  SiteKnown = 5,  // the session has that site already (one start address per site)
};

class ISiteAdder {
 public:
  virtual ~ISiteAdder() = default;
  // Adds the site of `url` to the session with a copy of `capabilities`.
  //  showDialogs  refusals are shown through the alerts (else silent)
  //  force        a site already in the session is added again
  //  selected     the new row is selected
  //  insertIndex  row index to insert at, or -1 to append
  // True when a row was added, or when the site already runs and its walker
  // queued the page.
  virtual bool AddSite(bool showDialogs, bool force, bool selected, std::ptrdiff_t insertIndex, std::uint8_t level,
                       const TSiteWalkerCapabilities &capabilities, std::string_view url) = 0;
  // The target of a redirection that left a walker's site: added as AddSite
  // does without dialogs, without forcing, appended, at the walker's own
  // `level`; a new row remembers `redirectHops`, the redirections of the
  // chain so far (TSiteItem::RedirectHops).
  virtual bool AddRedirectedSite(std::uint8_t level, const TSiteWalkerCapabilities &capabilities,
                                 std::string_view url, std::int32_t redirectHops) = 0;
  // Why the last AddSite added nothing (None when it added the site, or when
  // the adder does not tell).
  virtual TAddSiteRefusal LastRefusal() const noexcept { return TAddSiteRefusal::None; }
  // Why AddSite would refuse `url` with `capabilities` as a forced add
  // (force: a known site is no refusal), without adding anything or showing
  // a dialog. None when the adder does not tell.
  virtual TAddSiteRefusal RefusalOf(const TSiteWalkerCapabilities &capabilities, std::string_view url) const {
    (void)capabilities;
    (void)url;
    return TAddSiteRefusal::None;
  }
};

}  // namespace skimbolt
