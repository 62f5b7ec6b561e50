#pragma once
// Files a test writes and reads back whole: a scratch folder of its own,
// the bytes of a file, and one member of a zip archive (the parts of an
// .xlsx workbook) through the unzip tool. Any thread.

#include <filesystem>
#include <string>
#include <string_view>

namespace skimbolt::testing {

// A new folder under the system's temporary folder, removed with its
// contents when the object goes (a test's settings, outputs, home folder).
// Throws std::runtime_error when no folder can be made.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder &) = delete;
  ScratchFolder &operator=(const ScratchFolder &) = delete;
  const std::string &Path() const { return path_; }

 private:
  std::string path_;
};

// The bytes of the file at `path`; "" when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path &path);
// Writes `bytes` as the whole of the file at `path`.
void WriteFileBytes(const std::filesystem::path &path, std::string_view bytes);
// The member `member` of the zip archive `archive`; "" when either is missing.
std::string UnzippedMember(const std::string &archive, const std::string &member);

}  // namespace skimbolt::testing
