/*
 * Adds flat synthetic sites to the given loopback web and returns the sum of the page counts that
 * BuildSyntheticSite reports for them.
 */
#include "MessengerWeb.h"

#include <cstdint>

#include "SyntheticSite.h"

namespace skimbolt::bench {

std::size_t AddMessengerSites(loopback::LoopbackWeb &web, int sites, int pagesPerSite) {
  std::size_t pages = 0;
  for (int i = 0; i < sites; ++i) {
    auto &site = web.AddSite();
    loopback::SyntheticShape shape;
    shape.layout = loopback::SyntheticShape::Layout::Flat;
    shape.pages = pagesPerSite;
    shape.linksPerPage = 4;
    shape.messengerLinks = 2;
    shape.messengerSchemes = {"skype", "xmpp", "icq"};
    shape.paddingBytes = 2000;
    // Seeds start at 1, so each site gets its own seed: site 0 gets 1 and site 4 gets 5.
    shape.seed = static_cast<std::uint32_t>(i + 1);
    pages += loopback::BuildSyntheticSite(site, shape).pages.size();
  }
  return pages;
}

}  // namespace skimbolt::bench
