/*
 * Finds, names, inspects and prunes the walk journals of one folder, counting as journals only
 * regular files whose names start with "walk-" and end in ".db". Journals lists them oldest first
 * by write time; UnendedJournal scans that list from the newest end, and Prune removes only
 * journals whose walk ended, first by age and then by count. Removing a journal also removes its
 * "-wal" and "-shm" files. Apart from the folder path, no state is kept between calls.
 */
#include "journal/JournalFolder.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "journal/JournalFile.h"

namespace skimbolt {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPrefix = "walk-";
constexpr std::string_view kExtension = ".db";

bool IsJournalName(const std::string &name) {
  return name.starts_with(kPrefix) && name.ends_with(kExtension);
}

// The journal's walk ended; a journal that cannot be read counts as ended
// (nothing to offer), one held by another program as running.
bool WalkEnded(const std::string &path) {
  try {
    // Only the flag: a journal of a large walk holds every site and finding.
    return TJournalFile::ReadEnded(path);
  } catch (const EJournalDb &error) {
    // A locked journal counts as running, so pruning leaves it alone. Any other fault (missing,
    // damaged) counts as ended, which lets Prune remove it.
    return error.Fault() != TJournalFault::Locked;
  }
}

void RemoveJournal(const std::string &path) {
  std::error_code ignored;
  // Errors are ignored, so a file that is already gone, such as a log that was never created, does
  // not stop the others from being removed.
  for (const char *suffix : {"", "-wal", "-shm"}) fs::remove(path + suffix, ignored);
}

}  // namespace

std::string DefaultJournalFolder() {
  const char *state = std::getenv("XDG_STATE_HOME");
  // Only an absolute XDG_STATE_HOME is used; an empty or relative value falls back to the home
  // folder. If HOME is unset, the result is "/.local/state/Skimbolt".
  if (state && *state == '/') return std::string(state) + "/Skimbolt";
  const char *home = std::getenv("HOME");
  return std::string(home ? home : "") + "/.local/state/Skimbolt";
}

std::string TJournalFolder::NewJournalPath() const {
  std::error_code error;
  fs::create_directories(folder_, error);
  if (error) return {};
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string base = folder_ + "/" + std::string(kPrefix) + stamp;
  std::string path = base + std::string(kExtension);
  // A stamp that is already taken becomes "<stamp>-2.db", then "-3.db", and so on. If exists
  // reports an error, it returns false and ends the loop, so that name is returned.
  for (int n = 2; fs::exists(path, error); ++n) path = base + "-" + std::to_string(n) + std::string(kExtension);
  return path;
}

std::vector<std::string> TJournalFolder::Journals() const {
  std::vector<std::pair<fs::file_time_type, std::string>> found;
  std::error_code error;
  // The same error code is used by the loop condition and by the checks in the body, so a failure
  // while reading an entry also ends the scan.
  for (fs::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (!IsJournalName(name) || !it->is_regular_file(error)) continue;
    found.emplace_back(it->last_write_time(error), it->path().string());
  }
  // The pairs sort by write time first; the path breaks ties between journals written at the same
  // time.
  std::sort(found.begin(), found.end());
  std::vector<std::string> paths;
  for (auto &entry : found) paths.push_back(std::move(entry.second));
  return paths;
}

std::optional<std::string> TJournalFolder::UnendedJournal() const {
  const std::vector<std::string> journals = Journals();
  for (auto it = journals.rbegin(); it != journals.rend(); ++it) {
    try {
      // Each journal is read whole. One that cannot be read is skipped, and the scan goes on to
      // the next older one.
      if (!TJournalFile::Read(*it).Ended) return *it;
    } catch (const EJournalDb &) {
    }
  }
  return std::nullopt;
}

bool TJournalFolder::MarkEnded(const std::string &path) {
  try {
    // The journal is opened without `fresh`, so its content is kept. The constructor's exception
    // becomes false, and the destructor closes the file after the Flush.
    TJournalFile journal(path, false);
    journal.MarkEnded(true);
    return journal.Flush();
  } catch (const EJournalDb &) {
    return false;
  }
}

std::size_t TJournalFolder::Prune(std::chrono::hours maxAge, std::size_t maxCount, const std::string &keep) const {
  std::vector<std::string> ended;
  bool keepHere = false;
  for (const std::string &path : Journals()) {
    if (path == keep) {
      keepHere = true;
    } else if (WalkEnded(path)) {
      ended.push_back(path);
    }
  }
  // The journal kept counts among the ones allowed.
  if (keepHere && maxCount > 0) --maxCount;
  std::size_t removed = 0;
  const auto now = fs::file_time_type::clock::now();
  std::vector<std::string> kept;
  for (const std::string &path : ended) {
    std::error_code error;
    const auto written = fs::last_write_time(path, error);
    // A journal whose write time cannot be read is not removed for its age; it stays in the count
    // pass.
    if (!error && now - written > maxAge) {
      RemoveJournal(path);
      ++removed;
    } else {
      kept.push_back(path);
    }
  }
  // `kept` is oldest first, so the oldest go first. With 5 kept and a maxCount of 3, kept[0] and
  // kept[1] are removed and the loop stops when 3 are left. With at most maxCount kept, nothing is
  // removed.
  for (std::size_t i = 0; kept.size() - i > maxCount; ++i) {
    RemoveJournal(kept[i]);
    ++removed;
  }
  return removed;
}

}  // namespace skimbolt
