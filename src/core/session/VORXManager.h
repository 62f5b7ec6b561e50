#pragma once
// The session document managers: TVORXManager builds and reads documents;
// TVORXFileManager keeps them in files, TVORXClipBoardManager
// (VORXClipBoardManager.h) on the clipboard. Main thread only.
//
// Reading is done in two steps: the whole document is parsed first
// (ParseDocument, no side effect), and only a document that was read to its
// end gives its settings to the options and its sites to the session
// (ApplySettings, AddSites). So a damaged file never leaves half of its
// settings applied.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "session/VORXFormat.h"

namespace skimbolt {

class ISiteAdder;
class TOptions;
class TSiteList;

using TVORXValue = std::variant<bool, std::int32_t, std::string>;

// One site block as read.
struct TVORXSiteRecord {
  std::string Url;
  // One per site-option element, in table order; empty where the element was
  // missing or unreadable (the global value applies). Integers are clamped.
  std::array<std::optional<TVORXValue>, 35> Values;
};

// A document as read.
struct TVORXDocument {
  TVORXError Error = TVORXError::None;
  TSessionDescription Description;
  // The Settings element has content.
  bool HasSettings = false;
  // One per settings element, in table order; empty where missing or unreadable.
  std::array<std::optional<std::int32_t>, 17> Integers;
  std::array<std::optional<bool>, 17> Booleans;
  std::vector<TVORXSiteRecord> Sites;
  // Site blocks that gave no site (no URL, no end).
  std::size_t LostSiteBlocks = 0;
  // Site options that took the global value.
  std::size_t RepairedOptions = 0;
};

class TVORXManager {
 public:
  // `options`: the global options, read for new sites and for the settings
  // written, and changed by ApplySettings. Not owned.
  explicit TVORXManager(TOptions &options) : options_(options) {}
  virtual ~TVORXManager() = default;

  TVORXError ErrorCode() const noexcept { return error_; }
  double SaveProgress() const noexcept { return saveProgress_; }
  double LoadProgress() const noexcept { return loadProgress_; }

  // Description written by files and read from them.
  TSessionDescription Description;

  // The document of the sites of `sites` (every row, or the selected rows), in
  // row order. With `withDescription` the description block is written, and
  // with `withSettings` the seventeen settings too.
  std::string BuildDocument(const TSiteList &sites, bool selectedOnly, bool withDescription, bool withSettings);

  // Parses a whole document (program text, see DecodeVORXDocument). Sets
  // ErrorCode to the document's Error: NotASession without a signature,
  // Truncated when the site list or the root is not closed, Repairable when
  // something could be read only in part (an option, a site block, PopUp);
  // with `withDescription` the description is read (files).
  TVORXDocument ParseDocument(std::string_view text, bool withDescription);

  // Copies the document's settings into the options (in memory). Two elements
  // name "AgentReadTimeOut": the later, TimeOutConnect, wins.
  void ApplySettings(const TVORXDocument &document);

  // Adds the document's sites through `adder` (force on, no dialogs, level 0,
  // selected when `insertPosition` is not -1), each with the current global
  // options overwritten by its own values. A site the add-site operation
  // refuses sets ErrorCode to Repairable. Returns the number of sites added.
  std::size_t AddSites(const TVORXDocument &document, ISiteAdder &adder, std::ptrdiff_t insertPosition);

 protected:
  void SetError(TVORXError error) { error_ = error; }
  TOptions &Options() { return options_; }

 private:
  void WriteSite(std::string &out, const class TSiteItem &item) const;

  TOptions &options_;
  TVORXError error_ = TVORXError::None;
  double saveProgress_ = 0;
  double loadProgress_ = 0;
};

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
