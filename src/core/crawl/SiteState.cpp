#include "crawl/SiteState.h"

#include "catalog/MessageCatalog.h"

namespace skimbolt {

bool IsActiveState(TSiteState state) noexcept {
  return state == ssQueued || state == ssWalking || state == ssPaused || state == ssThreadError ||
         state == ssRecycling;
}

std::string SiteStateDisplayText(TSiteState state) { return SiteStateText(SiteStateCode(state)); }

}  // namespace skimbolt
