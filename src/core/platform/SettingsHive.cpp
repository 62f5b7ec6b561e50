/*
 * Keeps the settings tree in one file inside a per-user folder and moves it between disk and
 * memory. Load clears the tree, removes temporaries left by an interrupted save, reads the file up
 * to a size limit and parses it. When the file cannot be read or parsed, it is renamed aside and
 * the tree stays empty. Save writes the text to a new temporary file, syncs it and renames it over
 * the file. saveDisabled_ links the two: it is set when a bad file could not be moved aside, which
 * blocks every Save until the next Load.
 */
#include "platform/SettingsHive.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace skimbolt {

namespace {

constexpr std::string_view kTempMarker = ".tmp-";
constexpr std::string_view kDamagedMarker = ".damaged-";

std::string HomeFolder() {
  // If HOME is unset or empty, the password database is used next, and the current folder is the
  // last resort.
  if (const char *home = std::getenv("HOME"); home && *home) return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd *found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
    return found->pw_dir;
  return ".";
}

// Creates `folder` and its missing parents with mode 0700. 0 or errno.
int MakeFolders(const std::string &folder) {
  struct stat info{};
  if (stat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
  // Each prefix ending before a "/" is created in turn, and so is the full path. For "/a/b" that
  // is "/a" and then "/a/b". Starting at 1 skips the empty prefix before a leading "/". A folder
  // that already exists is accepted.
  for (std::size_t pos = 1; pos <= folder.size(); ++pos) {
    if (pos != folder.size() && folder[pos] != '/') continue;
    std::string part = folder.substr(0, pos);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  }
  // A final stat confirms that the path really ended up as a folder.
  if (stat(folder.c_str(), &info) != 0) return errno;
  return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    // write may store only part of the data, so the loop goes on from where it stopped and retries
    // after EINTR.
    ssize_t written = write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

void SyncFolder(const std::string &folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // Syncing the folder makes a rename or a new entry in it durable. Failures are ignored.
  fsync(fd);
  close(fd);
}

// Renames without replacing an existing file. 0 or errno.
int RenameNoReplace(const std::string &from, const std::string &to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // Any other error, EEXIST included, goes back to the caller.
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // File system without RENAME_NOREPLACE: check, then rename.
  struct stat info{};
  if (lstat(to.c_str(), &info) == 0) return EEXIST;
  return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

std::string UtcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32];
  // The format is YYYYMMDD-HHMMSS, which is used in the name of a file set aside.
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
  return text;
}

// Reads the whole file. 0, or errno (EFBIG when over the size limit).
int ReadFile(const std::string &path, std::string &contents) {
  // O_NONBLOCK keeps a FIFO in place of the file from blocking the open.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno;
  struct stat info{};
  int error = 0;
  if (fstat(fd, &info) != 0) {
    error = errno;
  } else if (!S_ISREG(info.st_mode)) {
    // Reading stops before any data when the path is a folder, a FIFO or any other non-regular
    // file, so such a path is handled like a damaged file.
    error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
  } else if (static_cast<std::uint64_t>(info.st_size) > TSettingsHive::kMaxFileSize) {
    error = EFBIG;
  } else {
    contents.clear();
    contents.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
      ssize_t got = read(fd, buffer, sizeof buffer);
      if (got < 0) {
        if (errno == EINTR) continue;
        error = errno;
        break;
      }
      if (got == 0) break;
      contents.append(buffer, static_cast<std::size_t>(got));
      // The size is checked again while reading, because the file can grow after fstat.
      if (contents.size() > TSettingsHive::kMaxFileSize) {  // grew while we read
        error = EFBIG;
        break;
      }
    }
  }
  close(fd);
  return error;
}

}  // namespace

TSettingsHive::TSettingsHive(std::string folder) : folder_(std::move(folder)) {
  if (folder_.empty()) folder_ = DefaultFolder();
  while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
  filePath_ = folder_ + "/" + std::string(kFileName);
}

std::string TSettingsHive::DefaultFolder() {
  const char *xdg = std::getenv("XDG_CONFIG_HOME");
  // XDG_CONFIG_HOME is used only when it is an absolute path.
  std::string base = (xdg && xdg[0] == '/') ? std::string(xdg) : HomeFolder() + "/.config";
  return base + "/Tarnwick";
}

std::string TSettingsHive::ToText() const { return WriteHiveText(root_); }

THiveNode *TSettingsHive::FindKey(std::string_view path) {
  THiveNode *node = &root_;
  for (const auto &segment : SplitHivePath(path)) {
    node = node->FindSubKey(segment);
    if (!node) return nullptr;
  }
  return node;
}

const THiveNode *TSettingsHive::FindKey(std::string_view path) const {
  return const_cast<TSettingsHive *>(this)->FindKey(path);
}

THiveNode *TSettingsHive::CreateKey(std::string_view path) {
  auto segments = SplitHivePath(path);
  // The depth is checked before anything is created, so a path that is too deep never leaves
  // half-made parents behind.
  if (segments.size() > kHiveMaxDepth) return nullptr;
  THiveNode *node = &root_;
  for (const auto &segment : segments) node = node->CreateSubKey(segment);
  return node;
}

bool TSettingsHive::DeleteKey(std::string_view path) {
  auto segments = SplitHivePath(path);
  // An empty path names the root, which cannot be deleted.
  if (segments.empty()) return false;
  std::string last = std::move(segments.back());
  segments.pop_back();
  THiveNode *parent = FindKey(JoinHivePath(segments));
  return parent && parent->DeleteSubKey(last);
}

void TSettingsHive::RemoveLeftoverTemporaries() const {
  DIR *dir = opendir(folder_.c_str());
  if (!dir) return;
  const std::string prefix = std::string(kFileName) + std::string(kTempMarker);
  while (dirent *entry = readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name.substr(0, prefix.size()) != prefix) continue;
    struct stat info{};
    // Directories are skipped. Because symlinks are not followed, a link is removed and its target
    // is left alone.
    if (fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(info.st_mode)) continue;
    unlinkat(dirfd(dir), entry->d_name, 0);
  }
  closedir(dir);
}

THiveReport TSettingsHive::SetDamagedFileAside(THiveReport report) {
  // This also drops anything a failed parse left in the tree.
  root_.Clear();
  const std::string base = filePath_ + std::string(kDamagedMarker) + UtcStamp();
  int error = EEXIST;
  std::string target;
  // If a file with the timestamped name already exists, "-2", "-3" and so on up to "-100" are
  // tried. Any error other than EEXIST stops the loop.
  for (int n = 1; n <= 100 && error == EEXIST; ++n) {
    target = n == 1 ? base : base + "-" + std::to_string(n);
    error = RenameNoReplace(filePath_, target);
  }
  if (error == 0) {
    SyncFolder(folder_);
    report.Outcome = THiveOutcome::SetAside;
    report.Problem = report.Parse == THiveParseError::NewerFormat ? THiveProblem::NewerFormat : THiveProblem::Damaged;
    report.Path = target;
    return report;
  }
  // Saving now would replace a file we could neither read nor keep.
  saveDisabled_ = true;
  report.Outcome = THiveOutcome::NotSetAside;
  report.Problem = THiveProblem::NotSetAside;
  report.Path = filePath_;
  if (report.SystemError == 0) report.SystemError = error;
  return report;
}

THiveReport TSettingsHive::Load() {
  root_.Clear();
  // Each Load clears the earlier block, so a later successful Load allows saving again.
  saveDisabled_ = false;
  RemoveLeftoverTemporaries();
  THiveReport report;
  std::string contents;
  const int error = ReadFile(filePath_, contents);
  // A missing file is not damage: the tree stays empty and no set-aside is attempted.
  if (error == ENOENT) {
    report.Outcome = THiveOutcome::NoFile;
    return report;
  }
  if (error != 0) {
    report.SystemError = error;
    return SetDamagedFileAside(std::move(report));
  }
  THiveParseResult parsed = ParseHiveText(contents, root_);
  if (!parsed.Ok()) {
    report.Parse = parsed.Error;
    report.Line = parsed.Line;
    return SetDamagedFileAside(std::move(report));
  }
  report.Outcome = THiveOutcome::Loaded;
  return report;
}

THiveReport TSettingsHive::Save() {
  THiveReport report;
  // The report starts as a failure, so every early return reports one. Problem and Path are filled
  // in at each stage.
  report.Outcome = THiveOutcome::SaveFailed;
  if (saveDisabled_) {
    report.Problem = THiveProblem::NotSetAside;
    report.Path = filePath_;
    return report;
  }
  if (int error = MakeFolders(folder_); error != 0) {
    report.Problem = THiveProblem::FolderFailed;
    report.Path = folder_;
    report.SystemError = error;
    return report;
  }
  report.Problem = THiveProblem::SaveFailed;
  report.Path = filePath_;

  const std::string text = ToText();
  std::string temp = filePath_ + std::string(kTempMarker) + "XXXXXX";
  // mkostemp replaces the XXXXXX with a unique suffix in the same folder, which keeps the later
  // rename on one file system. It also leaves the name in the prefix that
  // RemoveLeftoverTemporaries looks for.
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    report.SystemError = errno;
    return report;
  }
  bool written = fchmod(fd, 0600) == 0 && WriteAll(fd, text) && fsync(fd) == 0;
  int error = written ? 0 : errno;
  // A failed close counts as a failed write, because errors of earlier writes can show up only at
  // close.
  if (close(fd) != 0 && written) {
    written = false;
    error = errno;
  }
  if (!written) {
    unlink(temp.c_str());
    report.SystemError = error;
    return report;
  }
  if (beforeCommit_ && !beforeCommit_()) return report;  // simulated crash: temporary left behind
  // rename replaces the old file in one step, so the old file stays whole until then.
  if (rename(temp.c_str(), filePath_.c_str()) != 0) {
    report.SystemError = errno;
    unlink(temp.c_str());
    return report;
  }
  SyncFolder(folder_);
  report.Outcome = THiveOutcome::Saved;
  report.Problem = THiveProblem::None;
  report.Path.clear();
  return report;
}

}  // namespace skimbolt
