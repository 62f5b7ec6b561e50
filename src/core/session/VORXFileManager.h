#pragma once
// Session documents kept in files: one manager per open, add or save
// command. Saving replaces the file only once the new one is complete; reading
// parses the whole file before anything is applied. Main thread only.

#include <cstddef>
#include <string>

#include "platform/BoundedFileRead.h"

#include "session/VORXManager.h"

namespace skimbolt {

// A session file larger than this is refused before it is read: a site takes
// about 1.6 KiB in a file, so 128 MiB hold some eighty thousand sites, four
// times a session of twenty thousand; the document is held in memory twice
// while it is parsed.
inline constexpr std::size_t kSessionFileMaxBytes = std::size_t{128} << 20;

// Keeps session documents in files.
class TVORXFileManager : public TVORXManager {
 public:
  using TVORXManager::TVORXManager;

  // Writes the whole site list and the description; the settings when
  // `withSettings`. The file is replaced only once the new one is complete:
  // on failure (CannotCreate, CannotWrite) the previous file is unchanged.
  TVORXError SaveToFile(const std::string &path, const TSiteList &sites, bool withSettings);
  // Reads the file and parses it whole (None, CannotOpen, NotASession,
  // Truncated, Repairable); the document is kept for HasSettings and
  // LoadDocument. Only a regular file of at most kSessionFileMaxBytes is
  // read; anything else is CannotOpen, with the reason in ReadOutcome.
  TVORXError ReadFile(const std::string &path);
  // Why the last ReadFile could not read the file (Read when it could).
  TBoundedReadOutcome ReadOutcome() const noexcept { return readOutcome_; }
  // The file read has a Settings element with content.
  bool HasSettings() const { return document_.HasSettings; }
  const TVORXDocument &Document() const { return document_; }
  // Loads the document read: when it is complete (None, or Repairable and
  // `acceptRepairable`), the description is taken, the settings are applied
  // when `applySettings`, and the sites are appended through `adder`.
  // Otherwise nothing changes. True when the document was loaded.
  bool LoadDocument(bool applySettings, ISiteAdder &adder, bool acceptRepairable);

 private:
  TVORXDocument document_;
  bool read_ = false;
  TBoundedReadOutcome readOutcome_ = TBoundedReadOutcome::Read;
};

}  // namespace skimbolt
