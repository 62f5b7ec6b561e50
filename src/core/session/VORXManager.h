#pragma once
// The session document manager: builds and reads session documents. Its
// two kinds keep them in files (VORXFileManager.h) and on the clipboard
// (VORXClipBoardManager.h). Main thread only.
//
// Reading is done in two steps: the whole document is parsed first
// (ParseDocument, no side effect), and only a document that was read to its
// end gives its settings to the options and its sites to the session
// (ApplySettings, AddSites). So a damaged file never leaves half of its
// settings applied.

#include <array>
#include <bitset>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "session/VORXFormat.h"

namespace skimbolt {

class ISiteAdder;
class TOptions;
class TSiteItem;
class TSiteWalkerCapabilities;
class TSiteList;

using TVORXValue = std::variant<bool, std::int32_t, std::string>;

// One site block as read: its address and, for each site-option element in
// table order, its value, or none where the element was missing or
// unreadable (the global value applies). Integers are clamped. Held compactly:
// a document may hold tens of thousands.
class TVORXSiteRecord {
 public:
  std::string Url;

  // The element was read.
  bool Has(std::size_t element) const { return read_[element]; }
  // The value of a Boolean, Integer or String element that was read.
  bool Flag(std::size_t element) const { return numbers_[element] != 0; }
  std::int32_t Number(std::size_t element) const { return numbers_[element]; }
  const std::string &Text(std::size_t element) const { return texts_[VORXSiteTextSlot(element)]; }
  // The value as its kind says; none where it was not read.
  std::optional<TVORXValue> Value(std::size_t element) const;

  void SetFlag(std::size_t element, bool value) { Set(element, value ? 1 : 0); }
  void SetNumber(std::size_t element, std::int32_t value) { Set(element, value); }
  void SetText(std::size_t element, std::string value) {
    texts_[VORXSiteTextSlot(element)] = std::move(value);
    read_.set(element);
  }

  bool operator==(const TVORXSiteRecord &) const = default;

 private:
  void Set(std::size_t element, std::int32_t value) {
    numbers_[element] = value;
    read_.set(element);
  }

  std::bitset<kVORXSiteOptionCount> read_;
  std::array<std::int32_t, kVORXSiteOptionCount> numbers_{};
  std::array<std::string, kVORXSiteTextCount> texts_;
};

// A document as read.
struct TVORXDocument {
  TVORXError Error = TVORXError::None;
  TSessionDescription Description;
  // The Settings element has content.
  bool HasSettings = false;
  // One per settings element, in table order; empty where missing or unreadable.
  std::array<std::optional<std::int32_t>, kVORXSettingCount> Integers;
  std::array<std::optional<bool>, kVORXSettingCount> Booleans;
  std::vector<TVORXSiteRecord> Sites;
  // Site blocks that gave no site: no readable address.
  std::size_t LostSiteBlocks = 0;
  // Sites read from blocks that had lost their end (they are in Sites).
  std::size_t RecoveredSites = 0;
  // Site blocks left out because their address is not a web address.
  std::size_t RefusedSites = 0;
  // Site options that took the global value.
  std::size_t RepairedOptions = 0;
  bool operator==(const TVORXDocument &) const = default;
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
  // Told of every step of either counter (0 to 100), so that a window can
  // show it and repaint between steps; empty: nobody listens.
  void SetProgressListener(std::function<void(double)> listener) { progressListener_ = std::move(listener); }

  // Description written by files and read from them.
  TSessionDescription Description;

  // The document of the sites of `sites` (every row, or the selected rows), in
  // row order. With `withDescription` the description block is written, and
  // with `withSettings` the seventeen settings too.
  std::string BuildDocument(const TSiteList &sites, bool selectedOnly, bool withDescription, bool withSettings);

  // Parses a whole document from its bytes (a file's or the clipboard's; the
  // characters are converted by DecodeVORXDocument, once). Values are taken
  // as views of the text, copied only into the record. Sets
  // ErrorCode to the document's Error: NotASession without a signature,
  // Truncated when the site list or the root is not closed, Repairable when
  // something could be read only in part (an option, a site block that lost
  // its end but whose address is read, a block without an address or with an
  // address that is not http or https, PopUp);
  // with `withDescription` the description is read (files).
  TVORXDocument ParseDocument(std::string_view bytes, bool withDescription);

  // Copies the document's settings into the options (in memory). Two elements
  // name "AgentReadTimeOut": the later, TimeOutConnect, wins.
  void ApplySettings(const TVORXDocument &document);

  // Adds the document's sites through `adder` (force on, no dialogs, level 0,
  // selected when `insertPosition` is not -1), each with the current global
  // options overwritten by its own values. A site the add-site operation
  // refuses sets ErrorCode to Repairable. Returns the number of sites added.
  std::size_t AddSites(const TVORXDocument &document, ISiteAdder &adder, std::ptrdiff_t insertPosition);
  // True when `adder` would take every site of the document as AddSites
  // adds it, with the options as they are now; nothing is added.
  bool TakesEverySite(const TVORXDocument &document, const ISiteAdder &adder) const;

 protected:
  void SetError(TVORXError error) { error_ = error; }
  TOptions &Options() { return options_; }

 private:
  void WriteSite(std::string &out, const TSiteItem &item) const;
  // The capabilities a site of a document is added with: `globals` (the
  // global options) overwritten by the site's own values, into `capabilities`.
  static void SiteCapabilities(const TVORXSiteRecord &site, const TSiteWalkerCapabilities &globals,
                               TSiteWalkerCapabilities &capabilities);

  void Publish(double progress) const {
    if (progressListener_) progressListener_(progress);
  }

  TOptions &options_;
  TVORXError error_ = TVORXError::None;
  std::function<void(double)> progressListener_;
  double saveProgress_ = 0;
  double loadProgress_ = 0;
};

}  // namespace skimbolt
