#include "crawl/SiteItem.h"

#include "crawl/SiteRowFormat.h"
#include "crawl/SiteWalkerControl.h"

namespace skimbolt {

TSiteItem::TSiteItem() = default;
TSiteItem::~TSiteItem() = default;

void TSiteItem::SetState(TSiteState state) {
  State = state;
  if (Walker) {
    Walker->Report();
    return;
  }
  RewriteRow("-", false);
  if (state == ssQueued) {
    StatusDetail.clear();
    MinResponseTime = MaxResponseTime = AvgResponseTime = -1;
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
  sub[7] = State == ssWalking ? std::string(scannedPage) : std::string("-");
  sub[8] = SiteStateDisplayText(State);
  if (withDetail && State == ssNoResponse) sub[8] += StatusDetail;
  return texts;
}

void TSiteItem::RewriteRow(std::string_view scannedPage, bool withDetail) {
  if (!ListItem) return;
  auto texts = RowTexts(scannedPage, withDetail);
  ListItem->Caption = std::move(texts.Caption);
  ListItem->SubItems = std::move(texts.SubItems);
  ListItem->ImageIndex = SiteStateCode(State);
  ListItem->Changed();
}

}  // namespace skimbolt
