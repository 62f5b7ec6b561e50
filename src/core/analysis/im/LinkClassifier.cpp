#include "analysis/im/LinkClassifier.h"

#include <string>

#include "analysis/im/PresenceEndpoints.h"
#include "platform/AsciiText.h"

namespace skimbolt {
namespace {

bool Begins(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

struct TPrefixKind {
  std::string_view Prefix;
  TLinkKind Kind;
};

// Tested in this order; the first prefix that begins the text decides.
constexpr TPrefixKind kAfterSkypeImages[] = {
    {presence::kAolPresence, kLinkAolPresence},
    {presence::kWindowsLiveUsers, kLinkWindowsLiveUsers},
    {presence::kIcqWebPager, kLinkIcqWebPager},
    {presence::kIcqWebSite, kLinkIcqWebSite},
    {presence::kYahooConfig, kLinkYahooPages},
    {presence::kYahooWebMessenger, kLinkYahooPages},
    {presence::kSkypeStatusRoot, kLinkSkypeStatusRoot},
    {"gtalk:", kLinkGtalk},
    {"icq:", kLinkIcq},
    {"ymsgr:", kLinkYmsgr},
    {"gg:", kLinkGg},
    {"skype:", kLinkSkype},
    {"aim:", kLinkAim},
    {"xmpp:", kLinkXmpp},
    {"msnim:", kLinkMsnim},
    {"https://", kLinkSecurePage},
};

}  // namespace

TLinkKind ClassifyLink(std::string_view text) {
  // Blanks and line breaks around an attribute value are no part of the link.
  std::size_t start = 0;
  while (start < text.size() && static_cast<unsigned char>(text[start]) <= 0x20) ++start;
  text.remove_prefix(start);
  if (Begins(text, presence::kYahooPresenceImage)) return kLinkYahooPresence;
  for (std::string_view image : presence::kSkypeStatusImages)
    if (Begins(text, image)) return kLinkSkypeStatusImage;
  for (const TPrefixKind &entry : kAfterSkypeImages)
    if (Begins(text, entry.Prefix)) return entry.Kind;
  return kLinkPage;
}

std::optional<TImNetwork> NetworkOfLinkKind(TLinkKind kind) {
  switch (kind) {
    case TLinkKind::Msnim:
    case TLinkKind::WindowsLiveUsers: return TImNetwork::Msn;
    case TLinkKind::Xmpp: return TImNetwork::Xmpp;
    case TLinkKind::Aim:
    case TLinkKind::AolPresence: return TImNetwork::Aim;
    case TLinkKind::Skype:
    case TLinkKind::SkypeStatusImage: return TImNetwork::Skype;
    case TLinkKind::Gg: return TImNetwork::Gg;
    case TLinkKind::Ymsgr:
    case TLinkKind::YahooPages:
    case TLinkKind::YahooPresence: return TImNetwork::Yahoo;
    case TLinkKind::Icq:
    case TLinkKind::IcqWebSite:
    case TLinkKind::IcqWebPager: return TImNetwork::Icq;
    case TLinkKind::Gtalk: return TImNetwork::Gtalk;
    case TLinkKind::Page:
    case TLinkKind::SecurePage:
    case TLinkKind::SkypeStatusRoot: break;
  }
  return std::nullopt;
}

int SchemeIndex(std::string_view link) {
  // Only the longest scheme plus ":" needs lowering to decide. No scheme
  // holds a ":", so the one that matches ends at the first ":" of the link:
  // a link without one (most page links) is decided at once, and only the
  // schemes of that length are compared.
  const std::string_view head = link.substr(0, 16);
  const std::size_t colon = head.find(':');
  if (colon == std::string_view::npos) return 0;
  for (int i = 1; i < kUriSchemeCount; ++i) {
    const std::string_view scheme = UriScheme(i).Scheme;
    if (scheme.size() != colon) continue;
    std::size_t k = 0;
    while (k < colon && LowerAscii(head[k]) == scheme[k]) ++k;
    if (k == colon) return i;
  }
  return 0;
}

}  // namespace skimbolt
