/*
 * Changes a site row's state and builds its display texts. With a walker attached, the walker
 * reports the row. Without one, the item rewrites its own list row, and a return to queued clears
 * the detail and every counter so the site starts again from zero.
 */
#include "crawl/SiteItem.h"

#include "catalog/MessageCatalog.h"
#include "crawl/SiteRowFormat.h"
#include "crawl/SiteWalkerControl.h"

namespace skimbolt {

TSiteItem::TSiteItem() = default;
TSiteItem::~TSiteItem() = default;

void TSiteItem::SetState(TSiteState state) {
  State = state;
  // The walker writes the row and its figures itself, so none of the resets below run.
  if (Walker) {
    Walker->Report();
    return;
  }
  RewriteRow("-", false);
  if (state == ssQueued) {
    StatusDetail.clear();
    StatusDetailId = 0;
    // Response figures go back to unknown, not to 0, so the row shows no measured time.
    MinResponseTime = MaxResponseTime = AvgResponseTime = kFigureUnknown;
    LinksFound = PagesAdded = PagesScanned = ItemsFound = PagesRejected = ItemPagesRejected = ItemsRejected = 0;
  }
}

TSiteRowTexts TSiteItem::RowTexts(std::string_view scannedPage, bool withDetail) const {
  TSiteRowTexts texts;
  texts.Caption = URL;
  auto &sub = texts.SubItems;
  sub[0] = FormatLevel(Level);
  sub[1] = FormatCounter(LinksFound);
  sub[2] = FormatCounter(PagesScanned) + " / " + FormatCounter(PagesAdded);
  sub[3] = FormatCounter(ItemsFound);
  sub[4] = FormatResponseTime(MinResponseTime);
  sub[5] = FormatResponseTime(AvgResponseTime);
  sub[6] = FormatResponseTime(MaxResponseTime);
  // The scanned-page column shows a page only while walking.
  sub[7] = State == ssWalking ? std::string(scannedPage) : std::string("-");
  sub[8] = SiteStateDisplayText(State);
  // The failure detail is shown only for a site that gave no response.
  if (withDetail && State == ssNoResponse) sub[8] += DetailText();
  return texts;
}

std::string TSiteItem::DetailText() const {
  // Shows the catalog text in parentheses when both an id and a detail are set; otherwise returns
  // the stored detail as it stands.
  if (StatusDetailId != 0 && !StatusDetail.empty()) return " (" + GetCatalogText(StatusDetailId) + ")";
  return StatusDetail;
}

void TSiteItem::RewriteRow(std::string_view scannedPage, bool withDetail) {
  // A site without a list row has nothing to rewrite.
  if (!ListItem) return;
  auto texts = RowTexts(scannedPage, withDetail);
  ListItem->Caption = std::move(texts.Caption);
  ListItem->SubItems = std::move(texts.SubItems);
  ListItem->ImageIndex = SiteStateCode(State);
  // Records whether the row now shows a detail.
  DetailShown = withDetail && State == ssNoResponse && !StatusDetail.empty();
  ListItem->Changed();
}

}  // namespace skimbolt
