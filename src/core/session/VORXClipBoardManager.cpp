/*
 * Moves selected sites between the site list and the clipboard as session documents built and
 * parsed by the TVORXManager base, and parks the clipboard's session document in held_. Copy, cut
 * and paste reset the error code and return it or a count. Cut puts the document on the clipboard,
 * reads it back and compares it before any row is removed. Paste needs the session signature and a
 * parse that is not Truncated.
 */
#include "session/VORXClipBoardManager.h"

#include <stdexcept>

#include "crawl/SiteList.h"

namespace skimbolt {

TVORXError TVORXClipBoardManager::Hold(const std::string &document) {
  SetError(TVORXError::None);
  clipboard_.Clear();
  if (!clipboard_.SetText(document)) SetError(TVORXError::CannotWrite);
  return ErrorCode();
}

TVORXError TVORXClipBoardManager::CopyToClipboard(const TSiteList &sites) {
  return Hold(BuildDocument(sites, true, false, false));
}

TVORXError TVORXClipBoardManager::CutToClipboard(TSiteList &sites) {
  // One document, built once (its progress runs once), held and read back.
  const std::string document = BuildDocument(sites, true, false, false);
  if (Hold(document) != TVORXError::None) return ErrorCode();
  const auto held = clipboard_.GetText();
  // If the clipboard dropped or altered the document, no row is removed, so no site is lost.
  if (!held || *held != document) {
    SetError(TVORXError::CannotWrite);
    return ErrorCode();
  }
  // Going from the last index down keeps unvisited indices valid as Remove shifts the rows after
  // it.
  for (std::size_t i = sites.Count(); i-- > 0;) {
    if (!sites.Row(i).Selected || sites.Item(i).Walker != nullptr) continue;
    sites.Remove(i);
  }
  return ErrorCode();
}

std::size_t TVORXClipBoardManager::PasteFromClipboard(ISiteAdder &adder, std::ptrdiff_t insertPosition) {
  SetError(TVORXError::None);
  const auto text = clipboard_.GetText();
  if (!text || !HasVORXSignature(*text)) {
    SetError(TVORXError::NotOnClipboard);
    return 0;
  }
  const TVORXDocument document = ParseDocument(*text, false);
  // Only Truncated is refused here; other parse errors still go on to AddSites.
  if (document.Error == TVORXError::Truncated) {
    SetError(TVORXError::NotOnClipboard);
    return 0;
  }
  return AddSites(document, adder, insertPosition);
}

void TVORXClipBoardManager::HoldClipboardSession() {
  const auto text = clipboard_.GetText();
  // Plain text that is not a session document stays on the clipboard untouched.
  if (!text || !HasVORXSignature(*text)) return;
  held_ = *text;
  clipboard_.Clear();
}

void TVORXClipBoardManager::RestoreClipboardSession() {
  if (!held_) return;
  // The result of SetText is not checked; held_ is dropped either way, so a second restore does
  // nothing.
  clipboard_.SetText(*held_);
  held_.reset();
}

}  // namespace skimbolt
