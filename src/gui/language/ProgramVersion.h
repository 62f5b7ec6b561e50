#pragma once
// The program's version texts: "Skimbolt 1.2" for captions, the full form
// with four parts for the version bookkeeping, the short version and the
// build number for the about box.

#include <string>

namespace skimbolt::gui {

// `full`: the product name, a blank and the four-part version.
std::string ProgramVersionText(bool full = false);
std::string ProgramShortVersion();  // the first three parts
std::string ProgramBuildNumber();   // the fourth part

}  // namespace skimbolt::gui
