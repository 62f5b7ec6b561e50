/*
 * Hands out the build's version constants as std::string copies, the full or the plain product
 * text as asked.
 */
#include "language/ProgramVersion.h"

#include "version/BuildVersion.h"

namespace skimbolt::gui {

std::string ProgramShortVersion() { return std::string(kVersionShort); }

std::string ProgramBuildNumber() { return std::string(kVersionBuild); }

std::string ProgramVersionText(bool full) {
  return std::string(full ? kProductFullVersionText : kProductVersionText);
}

}  // namespace skimbolt::gui
