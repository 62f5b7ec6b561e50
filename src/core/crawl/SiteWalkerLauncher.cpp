#include "crawl/SiteWalkerLauncher.h"

#include <algorithm>

#include "config/Options.h"
#include "crawl/SiteWalker.h"

namespace skimbolt {

TCrawlDriver::TWalkerLauncher MakeSiteWalkerLauncher(const TProgram &program, TWalkerPriority priority) {
  return [program, priority](TSiteItem &item, const TSiteWalkerProxyOptions &proxy) -> ISiteWalkerControl * {
    const TOptions &options = *program.Options;
    const auto verbosity = static_cast<std::uint8_t>(std::clamp(options.GetInt("LoggingVerbose"), 0, 2));
    const auto affinity = static_cast<std::uint32_t>(options.GetInt("AffinityMask"));
    return TSiteWalker::Launch(program, item, true, true, verbosity, proxy, affinity, priority);
  };
}

}  // namespace skimbolt
