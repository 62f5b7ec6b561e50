/*
 * Builds the product-prefixed version text from build-time macros, which fall back to defaults
 * when undefined.
 */
#include "ProgramVersion.h"

#include "catalog/MessageCatalog.h"

#ifndef SKIMBOLT_VERSION
#define SKIMBOLT_VERSION "0.0.0"
#endif
#ifndef SKIMBOLT_BUILD
#define SKIMBOLT_BUILD "0"
#endif

namespace skimbolt::gui {

std::string ProgramShortVersion() { return SKIMBOLT_VERSION; }

std::string ProgramBuildNumber() { return SKIMBOLT_BUILD; }

std::string ProgramVersionText(bool full) {
  const std::string version = ProgramShortVersion();
  if (full) return std::string(ProductName) + " " + version + "." + ProgramBuildNumber();
  // Major and minor only.
  const auto second = version.find('.', version.find('.') + 1);
  // For "1.2.3" the second dot is at index 3, giving "1.2"; with fewer than two dots, find returns
  // npos and the whole version is kept.
  return std::string(ProductName) + " " + version.substr(0, second);
}

}  // namespace skimbolt::gui
