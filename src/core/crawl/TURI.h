#pragma once
// The program's URL value: a split URL (see platform/UriParser.h) with the
// facts the walker's limits rest on: whether it belongs to the site of the
// page it was found on, whether the scripted-links finder rewrote it, and the
// depth of its directory path.
//
// Site identity is byte-exact: the protocol, host and port are compared as
// written, so "Example.com" and "example.com", or http and https of one host,
// are different sites.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/UriParser.h"

namespace skimbolt {

class TURI : public TUriParser {
 public:
  TURI() = default;

  // A start URL or a URL typed by the user. The text is split; when it has no
  // protocol it is split again with "http://" in front ("//host/..." gets
  // "http:" only). Then a protocol other than http or https (compared without
  // case) becomes "http"; "HTTP" or "Https" stay as written. `PathDepth` is
  // the depth of the path; `SameSite` and `Redirected` are false.
  explicit TURI(std::string_view text);

  // A link found on the page `base`, resolved against it.
  //  - Only a link beginning with "http://" or "https://" (lower case) is
  //    absolute; anything else is relative to base's directory: leading "../"
  //    climb (never above "/"), leading "./" are dropped, and a link beginning
  //    with "/" (also "//") is put right after base's prefix. Base's document
  //    and query play no part. Leading and trailing blanks and control bytes of
  //    the link, and tabs and line breaks inside it, are dropped first.
  //  - With `applyRedirectFinder`, the query is tried against
  //    `finderPatterns` in order; the first pattern that matches decides: its
  //    first non-empty match text (whole match first, then the groups) with
  //    every match of the cleaner pattern of the same index removed (no
  //    cleaning when the cleaner list has no such index) becomes the URL,
  //    with "http://" in front unless it already begins with "http://" or
  //    "https://" (without case); `Redirected` is then set. A URL without a
  //    query is never rewritten.
  //  - When base's protocol, host and port equal the result's, `SameSite` is
  //    set and the user name and password are taken from base. A relative link
  //    is always `SameSite`, even when the finder took it to another host.
  // Throws ERegExpr when a finder or cleaner pattern does not compile or a
  // search exceeds the engine's limits.
  static TURI CreateResolved(std::string_view link, bool applyRedirectFinder, const TURI &base,
                             const std::vector<std::string> &finderPatterns,
                             const std::vector<std::string> &cleanerPatterns);

  // Splits `text` anew (no defaulting, no resolution) and remembers whether the
  // split succeeded for IsValid.
  bool Parse(std::string_view text) { return parsed_ = TUriParser::Parse(text); }

  // The URL belongs to the same site as the base it was resolved against.
  bool SameSite = false;
  // The URL was rewritten by the scripted-links finder.
  bool Redirected = false;
  // Depth of Path (see PathDepthOf).
  std::int32_t PathDepth = 0;

  // The last split succeeded and the host is not empty: only such a URL may
  // be fetched, queued or offered as a site.
  bool IsValid() const noexcept { return parsed_ && !Host.empty(); }

  // Protocol "://" [UserName ":" Password "@"] Host [":" Port]; the user info
  // only when the user name or the password is not empty.
  std::string GetPrefix() const;
  // GetPrefix + Path: the identity of a site.
  std::string GetSiteURL() const;
  // GetSiteURL + Document.
  std::string GetPageURL() const;
  // GetPageURL + "?" Params when Params is not empty. This is also the form
  // used for frontier entries, their duplicate test and offered sites (user
  // info kept, bookmark dropped, port as written).
  std::string GetFullURL() const;
  // Host contains at least one ".".
  bool HostHasDot() const noexcept;

 private:
  bool parsed_ = true;
};

}  // namespace skimbolt
