#pragma once
// Sites through the clipboard: the selected rows copied or cut as a session
// document (no description, no settings), pasted back from one, and the
// clipboard's session document held aside while the rule editor uses the
// clipboard. One lives for the whole run. Main thread only.

#include <cstddef>
#include <optional>
#include <string>

#include "session/Clipboard.h"
#include "session/VORXManager.h"

namespace skimbolt {

class TVORXClipBoardManager : public TVORXManager {
 public:
  // Neither is owned.
  TVORXClipBoardManager(TOptions &options, IClipboard &clipboard) : TVORXManager(options), clipboard_(clipboard) {}

  // Puts a document of the selected rows on the clipboard; CannotWrite when
  // the clipboard refused it.
  TVORXError CopyToClipboard(const TSiteList &sites);
  // CopyToClipboard; then, only when the clipboard gives back exactly the
  // document put on it, deletes the selected rows, last first. A row whose
  // site is being walked is kept.
  TVORXError CutToClipboard(TSiteList &sites);
  // Adds the sites of the clipboard's document at `insertPosition` (-1
  // appends; otherwise the pasted rows are selected and keep their order).
  // NotOnClipboard without a session document; Repairable when some sites
  // could not be read (the others are pasted). Returns the sites added.
  std::size_t PasteFromClipboard(ISiteAdder &adder, std::ptrdiff_t insertPosition);

  // Remembers the clipboard's session document and empties the clipboard;
  // remembers nothing when it holds none.
  void HoldClipboardSession();
  // Puts the remembered document back on the clipboard.
  void RestoreClipboardSession();
  bool HoldsSession() const { return held_.has_value(); }

 private:
  // Puts `document` on the clipboard in place of what it held.
  TVORXError Hold(const std::string &document);
  IClipboard &clipboard_;
  std::optional<std::string> held_;
};

}  // namespace skimbolt
