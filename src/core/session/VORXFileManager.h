#pragma once
// Session documents kept in files: one manager per open, add or save
// command. Saving replaces the file only once the new one is complete; reading
// parses the whole file before anything is applied. Main thread only.

#include <string>

#include "session/VORXManager.h"

namespace skimbolt {

// Keeps session documents in files.
class TVORXFileManager : public TVORXManager {
 public:
  using TVORXManager::TVORXManager;

  // Writes the whole site list and the description; the settings when
  // `withSettings`. The file is replaced only once the new one is complete:
  // on failure (CannotCreate, CannotWrite) the previous file is unchanged.
  TVORXError SaveToFile(const std::string &path, const TSiteList &sites, bool withSettings);
  // Reads the file and checks its signature (None, CannotOpen, NotASession,
  // Truncated, Repairable); the document is kept for HasSettings and
  // LoadDocument.
  TVORXError ReadFile(const std::string &path);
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
};

}  // namespace skimbolt
