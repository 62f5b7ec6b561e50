#pragma once
// The web the desktop program's benchmarks walk in their own process: flat
// sites whose pages each hold four links, two messenger links (skype, xmpp,
// icq in turn) and some 2 KB of text, each site from its own seed.

#include <cstddef>

#include "LoopbackWeb.h"

namespace skimbolt::bench {

// Adds `sites` sites of `pagesPerSite` pages to `web`; the pages registered
// in all, start pages included.
std::size_t AddMessengerSites(loopback::LoopbackWeb &web, int sites, int pagesPerSite);

}  // namespace skimbolt::bench
