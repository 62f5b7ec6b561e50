/*
 * Writes whole files through a temporary sibling and a rename, and reads whole files. Both replace
 * functions stat the target, create a unique temporary file named after the target in the same
 * folder (so the rename stays within one file system), set its mode, flush it, rename it over the
 * target and then flush the folder so the rename itself reaches the disk. ReplaceFileContents
 * writes the bytes itself; ReplaceFileWith hands the temporary path to a callback. Any failure
 * after the temporary file exists unlinks it and leaves the target as it was.
 */
#include "platform/FileReplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace skimbolt {
namespace {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // write may take fewer bytes than asked; the loop goes on from where it stopped.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string FolderOf(const std::string &path) {
  const auto slash = path.find_last_of('/');
  // "name" gives ".", "/name" gives "/", "a/b/c" gives "a/b".
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Failures here are ignored: the rename is already done, so the result stays Replaced.
void SyncFolder(const std::string &folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

TFileReplaceResult ReplaceFileContents(const std::string &path, std::string_view bytes) {
  TFileReplaceResult result;
  struct stat existing {};
  const bool exists = stat(path.c_str(), &existing) == 0;
  // A folder at the path would make the rename fail later; it is refused up front as CannotCreate
  // with EISDIR, before any temporary file exists.
  if (exists && S_ISDIR(existing.st_mode)) {
    result.Outcome = TFileReplaceOutcome::CannotCreate;
    result.SystemError = EISDIR;
    return result;
  }
  std::string pattern = path + ".tmp-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // mkstemp replaces the six X's in place, so it needs a writable NUL-terminated buffer.
  const int fd = mkstemp(name.data());
  if (fd < 0) {
    result.Outcome = TFileReplaceOutcome::CannotCreate;
    result.SystemError = errno;
    return result;
  }
  const std::string temp(name.data());
  mode_t mode = 0644;
  if (exists) {
    // Permission, setuid, setgid and sticky bits are kept; file type bits are masked off.
    mode = existing.st_mode & 07777;
  } else {
    // The umask can only be read by setting it, so it is set to 0 and restored at once; umask 022
    // gives 0644, 077 gives 0600.
    const mode_t mask = umask(0);
    umask(mask);
    mode &= ~mask;
  }
  // The mode is set before writing because mkstemp creates the file 0600; the fsync puts the
  // contents on disk before the new name appears.
  bool ok = fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && fsync(fd) == 0;
  int error = ok ? 0 : errno;
  // A failed close counts only when nothing failed before, so the first error is kept.
  if (close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    unlink(temp.c_str());
    result.Outcome = TFileReplaceOutcome::CannotWrite;
    result.SystemError = error;
    return result;
  }
  SyncFolder(FolderOf(path));
  return result;
}

TFileReplaceResult ReplaceFileWith(const std::string &path, const std::function<bool(const std::string &)> &write) {
  TFileReplaceResult result;
  struct stat existing {};
  const bool exists = stat(path.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) {
    result.Outcome = TFileReplaceOutcome::CannotCreate;
    result.SystemError = EISDIR;
    return result;
  }
  std::string pattern = path + ".tmp-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) {
    result.Outcome = TFileReplaceOutcome::CannotCreate;
    result.SystemError = errno;
    return result;
  }
  // The callback opens the file by name, so this descriptor is not needed.
  close(fd);
  const std::string temp(name.data());
  mode_t mode = 0644;
  if (exists) {
    mode = existing.st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode &= ~mask;
  }
  bool ok = write(temp);
  // The callback reports no errno, so its failure is given as EIO.
  int error = ok ? 0 : EIO;
  if (ok) {
    const int sync = open(temp.c_str(), O_RDONLY | O_CLOEXEC);
    // The file is reopened only to flush what the callback wrote; the mode is then set by path.
    ok = sync >= 0 && fsync(sync) == 0 && chmod(temp.c_str(), mode) == 0;
    if (!ok) error = errno;
    if (sync >= 0) close(sync);
  }
  if (ok && rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    unlink(temp.c_str());
    result.Outcome = TFileReplaceOutcome::CannotWrite;
    result.SystemError = error;
    return result;
  }
  SyncFolder(FolderOf(path));
  return result;
}

// There is no size limit, and only folders are refused; any other file is read until read returns
// 0.
bool ReadWholeFile(const std::string &path, std::string &bytes, int &systemError) {
  bytes.clear();
  systemError = 0;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    systemError = errno;
    return false;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    systemError = S_ISDIR(info.st_mode) ? EISDIR : errno;
    close(fd);
    return false;
  }
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      systemError = errno;
      close(fd);
      return false;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  // A failed close returns false although bytes keeps everything that was read.
  if (close(fd) != 0) {
    systemError = errno;
    return false;
  }
  return true;
}

}  // namespace skimbolt
