#pragma once
// The settings that page analysis and identifier collection read, taken from a
// walker's option snapshot.

#include "analysis/im/ImCollectionHost.h"
#include "analysis/page/PageAnalysis.h"
#include "crawl/SiteWalkerCapabilities.h"

namespace skimbolt {

TPageAnalysisSettings MakePageAnalysisSettings(const TSiteWalkerCapabilities &caps);
TImCollectionSettings MakeImCollectionSettings(const TSiteWalkerCapabilities &caps);

}  // namespace skimbolt
