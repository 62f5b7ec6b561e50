#pragma once
// Helpers of the options-store tests: a fixed machine, and the scratch
// folder and file reads of tests/support.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "TestFiles.h"
#include "config/OptionEnvironment.h"

namespace skimbolt::testing {

inline TOptionEnvironment FixedMachine(std::uint32_t system = 0xF, std::uint32_t process = 0xF, int language = 0) {
  TOptionEnvironment environment;
  environment.Language = language;
  environment.ExecutableFolder = "/opt/skimbolt/";
  environment.Masks.System = system;
  environment.Masks.Process = process;
  environment.Masks.Known = true;
  return environment;
}

}  // namespace skimbolt::testing
