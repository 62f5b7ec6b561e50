#pragma once
// The desktop program's journals: one per walk, in the journal folder
// ($XDG_STATE_HOME/Skimbolt, by default ~/.local/state/Skimbolt). A journal
// whose walk did not end (the program was killed, the machine lost power) is
// offered for restoring at the next start; the journals of ended walks are
// pruned by age and count. Main thread.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace skimbolt {

// The folder of the desktop program's journals (not created).
std::string DefaultJournalFolder();

class TJournalFolder {
 public:
  explicit TJournalFolder(std::string folder) : folder_(std::move(folder)) {}

  const std::string &Folder() const noexcept { return folder_; }
  // The path of a new journal, named after the time ("walk-20260101-120000.db",
  // a number added when taken); the folder is created. Empty when it cannot be.
  std::string NewJournalPath() const;
  // The newest journal whose walk did not end; none when every walk ended.
  std::optional<std::string> UnendedJournal() const;
  // Marks the walk of a journal as ended (a restore declined); false when
  // the file cannot be written.
  static bool MarkEnded(const std::string &path);
  // Removes the journals of ended walks older than `maxAge`, then the oldest
  // of them beyond `maxCount`; `keep` is never removed (and counts against
  // `maxCount`). Returns how many went.
  std::size_t Prune(std::chrono::hours maxAge, std::size_t maxCount, const std::string &keep = {}) const;

 private:
  // The journal files of the folder, oldest first.
  std::vector<std::string> Journals() const;

  std::string folder_;
};

}  // namespace skimbolt
