#pragma once
// The walking options a site keeps as its own, as the text a journal stores
// with the site: one "Key=value" line per field that does not follow the
// global options (the live fields are read again when a walker starts).
// Stateless; any thread.

#include <string>
#include <string_view>

namespace skimbolt {

class TSiteWalkerCapabilities;

std::string SiteOptionsText(const TSiteWalkerCapabilities &capabilities);
// Sets every field named in `text`; unknown keys and unreadable values are
// left at what `capabilities` holds.
void ApplySiteOptionsText(std::string_view text, TSiteWalkerCapabilities &capabilities);

}  // namespace skimbolt
