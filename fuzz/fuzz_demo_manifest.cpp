// The demo web's manifest reader: any text either is refused with EDemoWeb or
// reads to a manifest the server can trust (every page and the start on a
// known site, every address on loopback, paths from the root, a location
// exactly on the redirections).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "DemoManifest.h"

using namespace skimbolt::demo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char *>(data), size);
  TDemoManifest manifest;
  try {
    manifest = ParseDemoManifest(text);
  } catch (const EDemoWeb &) {
    return 0;
  }
  for (const TDemoSite &site : manifest.Sites)
    if (!IsLoopbackAddress(site.Address)) __builtin_trap();
  if (!manifest.FindSite(manifest.StartSite) || manifest.StartPath.empty() || manifest.StartPath[0] != '/')
    __builtin_trap();
  for (const TDemoPage &page : manifest.Pages) {
    if (!manifest.FindSite(page.Site) || page.Path.empty() || page.Path[0] != '/') __builtin_trap();
    if (page.Status < 100 || page.Status > 999) __builtin_trap();
    if ((page.Status / 100 == 3) == page.Location.empty()) __builtin_trap();
  }
  return 0;
}
