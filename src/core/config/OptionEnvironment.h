#pragma once
// The facts about the user and the machine from which some option defaults are
// computed: interface language, the program's folder, the processor masks.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ProcessInfo.h"

namespace skimbolt {

struct TOptionEnvironment {
  int Language = 0;            // 1 when the user's locale is French, else 0
  std::string ExecutableFolder;  // the program's folder with a trailing '/'
  TProcessorMasks Masks;       // System and Process 1 when unknown
  // The desktop program, whose window must stay responsive while it walks;
  // false for the headless runner (the default of Current()).
  bool Desktop = false;

  // The facts of the running process and its environment variables.
  static TOptionEnvironment Current();
};

// Default of "AffinityMask", the processors the walkers may run on: every
// processor the process may use, except, for the desktop program on a
// machine of four processors or more, the lowest of them, left to the window.
// Walkers run at idle priority, so on one to three processors the window
// keeps its share anyway, and leaving a processor out would cost the walk a
// third to all of its throughput; the headless runner has no window to keep.
std::uint32_t DefaultWalkerAffinity(const TOptionEnvironment &environment);

// 1 when the locale named by the first non-empty of LC_ALL, LC_MESSAGES and
// LANG (the usual precedence of the message category) has French as primary
// language ("fr", "fr_FR.UTF-8", "fr_CA@euro"...), else 0.
int LanguageFromEnvironment();
// Same test on one locale name.
bool IsFrenchLocaleName(std::string_view locale);

// The folder of the running executable, with a trailing '/'; the current
// folder when the executable cannot be found; empty when neither is known.
std::string ExecutableFolder();

}  // namespace skimbolt
