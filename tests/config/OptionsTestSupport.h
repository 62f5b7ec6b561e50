#pragma once
// Helpers of the options-store tests: a scratch folder, a fixed machine, file reads.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "config/OptionEnvironment.h"

namespace skimbolt::testing {

// A folder removed with its contents at the end of the test.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "skimbolt-options-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder &) = delete;
  ScratchFolder &operator=(const ScratchFolder &) = delete;
  const std::string &Path() const { return path_; }

 private:
  std::string path_;
};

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
