#include "analysis/im/LinkClassifier.h"

#include <array>
#include <bit>
#include <cstdint>
#include <iterator>
#include <string>

#include "analysis/im/PresenceEndpoints.h"
#include "platform/AsciiText.h"

namespace skimbolt {
namespace {

// Tested in this order; the first prefix that begins the text decides.
constexpr TLinkPrefix kPrefixes[] = {
    {presence::kYahooPresenceImage, kLinkYahooPresence},
    {presence::kSkypeStatusImages[0], kLinkSkypeStatusImage},
    {presence::kSkypeStatusImages[1], kLinkSkypeStatusImage},
    {presence::kSkypeStatusImages[2], kLinkSkypeStatusImage},
    {presence::kSkypeStatusImages[3], kLinkSkypeStatusImage},
    {presence::kSkypeStatusImages[4], kLinkSkypeStatusImage},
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
constexpr std::size_t kPrefixCount = std::size(kPrefixes);
static_assert(kPrefixCount <= 32, "the candidates of a byte are a 32-bit set");

// Most prefixes are web addresses: those are told apart by the byte after
// "http://", the others by their first byte. For each byte, the set of the
// prefixes (bits in table order) that a text with that byte there may begin
// with; the others cannot begin it, so only these are compared, in order.
constexpr std::string_view kWeb = "http://";

struct TCandidates {
  std::array<std::uint32_t, 256> Web{};    // by the byte after "http://"
  std::array<std::uint32_t, 256> Other{};  // by the first byte
};

constexpr TCandidates MakeCandidates() {
  TCandidates table;
  for (std::size_t i = 0; i < kPrefixCount; ++i) {
    const std::string_view prefix = kPrefixes[i].Prefix;
    const std::uint32_t bit = std::uint32_t{1} << i;
    if (prefix.size() > kWeb.size() && prefix.substr(0, kWeb.size()) == kWeb)
      table.Web[static_cast<unsigned char>(prefix[kWeb.size()])] |= bit;
    else
      table.Other[static_cast<unsigned char>(prefix[0])] |= bit;
  }
  return table;
}
constexpr TCandidates kCandidates = MakeCandidates();

// No prefix of the second kind begins with "http://", nor is one a prefix of
// it: a text that begins with "http://" can only begin with one of the first.
constexpr bool NoOtherPrefixMeetsWeb() {
  for (const TLinkPrefix &entry : kPrefixes) {
    const std::string_view prefix = entry.Prefix;
    if (prefix.size() > kWeb.size() && prefix.substr(0, kWeb.size()) == kWeb) continue;
    const std::size_t common = prefix.size() < kWeb.size() ? prefix.size() : kWeb.size();
    if (prefix.substr(0, common) == kWeb.substr(0, common)) return false;
  }
  return true;
}
static_assert(NoOtherPrefixMeetsWeb());

}  // namespace

std::span<const TLinkPrefix> LinkPrefixes() noexcept { return kPrefixes; }

TLinkKind ClassifyLink(std::string_view text) {
  // Blanks and line breaks around an attribute value are no part of the link.
  std::size_t start = 0;
  while (start < text.size() && static_cast<unsigned char>(text[start]) <= 0x20) ++start;
  text.remove_prefix(start);
  if (text.empty()) return kLinkPage;
  std::uint32_t candidates;
  if (text.size() > kWeb.size() && text.substr(0, kWeb.size()) == kWeb)
    candidates = kCandidates.Web[static_cast<unsigned char>(text[kWeb.size()])];
  else
    candidates = kCandidates.Other[static_cast<unsigned char>(text[0])];
  while (candidates != 0) {
    const TLinkPrefix &entry = kPrefixes[std::countr_zero(candidates)];
    if (text.substr(0, entry.Prefix.size()) == entry.Prefix) return entry.Kind;
    candidates &= candidates - 1;
  }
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
