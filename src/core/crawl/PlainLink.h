#pragma once
// The walker's shortcut for the commonest links of a page: a link to a page
// of the same site written plainly (a relative path, or the site's own
// "http://host:port/..." prefix, of printable bytes without a query, a
// fragment, a colon after the prefix or a leading dot). For such a link the
// full URL is the base's prefix and directory glued to it, exactly what
// TURI::CreateResolved followed by GetFullURL gives, without splitting it;
// the walker tests it against the pages it knows before doing anything else.
// Any other link gets no answer here and takes the general path.
// Pure functions, any thread.

#include <string>
#include <string_view>

#include "crawl/TURI.h"

namespace skimbolt {

// What a page's base gives every plain link: its prefix (protocol, host and
// port), and the prefix followed by its directory (the stem of a relative
// link). Empty prefix when the base cannot take the shortcut (not plain http
// or https, user info, an unparsed base).
struct TPlainLinkBase {
  std::string Prefix;
  std::string Stem;

  TPlainLinkBase() = default;
  explicit TPlainLinkBase(const TURI &base) { Reset(&base); }
  // Made again for `base`, or unusable when none, keeping the strings' room.
  void Reset(const TURI *base);
  bool Usable() const noexcept { return !Prefix.empty(); }
};

// Writes the full URL of `link` into `full` and answers true when `link` is a
// plain link of `base` (see above); otherwise answers false and leaves `full`
// in an unspecified state.
bool PlainLinkFullURL(std::string_view link, const TPlainLinkBase &base, std::string &full);

}  // namespace skimbolt
