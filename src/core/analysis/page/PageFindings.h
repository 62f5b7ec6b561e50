#pragma once
// What the analysis of one page found: the page's prepared text, the verdicts
// of the walker and scanner lists, every link read with its kind and the
// scanner that read it, and the detail log lines, each with its place among
// the links. A plain value: the analysis fills it and hands it over; the
// walker applies it (queues pages, offers sites, queues messenger links,
// writes the lines) in its order. No threading of its own.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/im/LinkClassifier.h"

namespace skimbolt {

// The scanner that read a link.
enum class TLinkOrigin : std::uint8_t {
  MetaRefresh = 0,     // the "url=" of a meta refresh tag
  LinkElement = 1,     // the "href=" of a <link> element (feeds, style sheets...)
  XmlElement = 2,      // the content of a <link> or <id> element of an XML document
  Anchor = 3,          // the "href=" of an anchor
  Frame = 4,           // the "src=" of a frame or an iframe
  PresenceImage = 5,   // the "src=" of an image (presence badges only)
  PresenceScript = 6,  // the "src=" of a script (presence badges only)
};

// One link read on the page. Its text is kept by the findings (ValueOf). A
// page may hold a link every few bytes: a link takes 16 bytes, a position
// in a text of less than 4 GiB (a page's body is capped far below that) and
// a length of at most TAttributeValueReader::kMaxValueBytes.
struct TFoundLink {
  std::uint32_t Offset = 0;  // of the text in its holder
  std::uint32_t Holder = 0;  // 0: the page's text; n: the findings' n-th text of their own
  TLinkKind Kind = TLinkKind::Page;
  std::uint16_t Size = 0;    // of the text, in bytes
  TLinkOrigin Origin = TLinkOrigin::Anchor;
};

// A detail log line of the analysis; it comes before link number BeforeLink
// (the count of links at the time it was written).
struct TFindingsLine {
  std::size_t BeforeLink = 0;
  std::string Text;
};

struct TPageFindings {
  // The page's text as the analysis prepared it (CDATA sections, pre-cleaning).
  std::string Text;
  // The walker lists' verdict on the page, kept from page to page: unset
  // when the lists were not asked (a site the user entered, in inclusion or
  // exclusion mode) or the analysis stopped before.
  std::optional<bool> WalkerRulesOk;
  // The scanner lists' verdict: whether the page's messenger links may be
  // collected; unset when the analysis stopped before.
  std::optional<bool> CollectAllowed;
  // The walker lists refused the page: none of its links was read.
  bool Rejected = false;
  // Every scanner ran: the referer may change and the site's first page is
  // over.
  bool Completed = false;
  // The links in the order they were read.
  std::vector<TFoundLink> Links;
  std::vector<TFindingsLine> Lines;
  // The error that stopped the analysis early (what it found before is
  // above); null when it ran to its end.
  std::exception_ptr Failure;
  // Texts holding links that are not in the page's text as such (a meta
  // refresh tag, the anchors built from XML elements); holder n is
  // OwnTexts[n - 1].
  std::vector<std::string> OwnTexts;

  std::string_view ValueOf(const TFoundLink &link) const {
    const std::string &holder = link.Holder == 0 ? Text : OwnTexts[link.Holder - 1];
    return std::string_view(holder).substr(link.Offset, link.Size);
  }
};

}  // namespace skimbolt
