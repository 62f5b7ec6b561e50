#pragma once
// The settings hive: the program's tree of keys and typed values (see
// HiveNode.h), kept in one text file (format in HiveTextFormat.h).
//
// Location: the folder given to the constructor, or by default
// $XDG_CONFIG_HOME/Tarnwick ($HOME/.config/Tarnwick when XDG_CONFIG_HOME is
// unset, empty or not absolute); the file is kFileName inside it.
//
// Load never fails hard: a missing file gives an empty hive; a damaged,
// unreadable or newer-format file is moved aside as
// "<file>.damaged-YYYYMMDD-HHMMSS" (UTC) and the hive starts empty; temporary
// files of an interrupted save are removed. Save writes a temporary file in
// the same folder (mode 0600), syncs it, renames it over the file and syncs the
// folder, so the previous file stays whole until the new one replaces it.
// Folders that Save creates get mode 0700.
//
// Threads: a hive belongs to the thread that uses it (the main thread); it
// has no locks. Walker threads never touch it. Separate hives on separate
// folders are independent and may be used from different threads. Two hives
// on the same folder at the same time are not supported.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/HiveNode.h"
#include "platform/HiveTextFormat.h"

namespace skimbolt {

// What a report has to tell the user (the catalog words it in the report's Path).
enum class THiveProblem : int {
  None = 0,          // nothing to tell
  Damaged = 1,       // damaged or unreadable, set aside
  NewerFormat = 2,   // written by a newer version, set aside
  NotSetAside = 3,   // unreadable and could not be set aside
  SaveFailed = 4,    // the file could not be written
  FolderFailed = 5,  // the folder could not be created
};

enum class THiveOutcome {
  Loaded,       // the file was read
  NoFile,       // there was no file: empty hive
  SetAside,     // damaged, unreadable or newer file moved aside: empty hive
  NotSetAside,  // unreadable and could not be moved aside: empty hive, saving disabled
  Saved,
  SaveFailed,
};

struct THiveReport {
  THiveOutcome Outcome = THiveOutcome::NoFile;
  THiveProblem Problem = THiveProblem::None;  // what to tell the user
  std::string Path;         // the path the problem names
  int SystemError = 0;      // errno behind the problem; 0 when none
  THiveParseError Parse = THiveParseError::None;  // what was wrong with a damaged file
  std::size_t Line = 0;     // first bad line of a damaged file; 0 for the whole file
  bool Ok() const noexcept {
    return Outcome == THiveOutcome::Loaded || Outcome == THiveOutcome::NoFile || Outcome == THiveOutcome::Saved;
  }
};

class TSettingsHive {
 public:
  static constexpr std::string_view kFileName = "settings.hive";
  // Larger files are not read (they are treated as damaged).
  static constexpr std::uint64_t kMaxFileSize = 64ull * 1024 * 1024;

  // `folder` empty: DefaultFolder().
  explicit TSettingsHive(std::string folder = {});
  TSettingsHive(const TSettingsHive &) = delete;
  TSettingsHive &operator=(const TSettingsHive &) = delete;

  static std::string DefaultFolder();
  const std::string &Folder() const noexcept { return folder_; }
  const std::string &FilePath() const noexcept { return filePath_; }

  // Replaces the contents with the file's. Keys obtained before are invalid.
  THiveReport Load();
  THiveReport Save();
  // The text Save writes.
  std::string ToText() const;

  // Keys by backslash path ("\A\B", leading backslash optional, empty segments
  // ignored, letter case ignored). Pointers stay valid until the key or one of
  // its parents is deleted, or the hive is loaded or cleared.
  THiveNode &Root() noexcept { return root_; }
  const THiveNode &Root() const noexcept { return root_; }
  THiveNode *FindKey(std::string_view path);
  const THiveNode *FindKey(std::string_view path) const;
  // The key, created with its missing parents; nullptr when the path is deeper
  // than kHiveMaxDepth.
  THiveNode *CreateKey(std::string_view path);
  bool KeyExists(std::string_view path) const { return FindKey(path) != nullptr; }
  // Deletes the key with all its sub-keys and values. False when it does not
  // exist, and for the root (use Clear).
  bool DeleteKey(std::string_view path);
  void Clear() { root_.Clear(); }

  // Fault injection for tests: called by Save once the temporary file is
  // written and synced, just before the rename. Returning false stops the save
  // there, as a crash would: the temporary file is left behind and the save is
  // reported as failed.
  void SetBeforeCommitHook(std::function<bool()> hook) { beforeCommit_ = std::move(hook); }

 private:
  void RemoveLeftoverTemporaries() const;
  THiveReport SetDamagedFileAside(THiveReport report);

  std::string folder_;
  std::string filePath_;
  THiveNode root_{""};
  bool saveDisabled_ = false;  // an unreadable file could not be moved aside
  std::function<bool()> beforeCommit_;
};

}  // namespace skimbolt
