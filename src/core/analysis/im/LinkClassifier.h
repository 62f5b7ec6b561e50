#pragma once
// Classification of the link texts that the page analysis hands to a walker:
// page links, messenger links and links to the presence services, and the
// index of a link's URI scheme.

#include <optional>
#include <span>
#include <string_view>

#include "analysis/im/ImNetwork.h"
#include "analysis/im/UriSchemeTable.h"

namespace skimbolt {

// Link kinds answered by ClassifyLink. Page kinds come first: a caller that
// takes only messenger links asks for kinds above kLinkSecurePage.
enum class TLinkKind : int {
  Page = 2,  // anything not listed below
  SecurePage = 3,  // "https://"
  Msnim = 4,  // "msnim:"
  Xmpp = 5,  // "xmpp:"
  Aim = 6,  // "aim:"
  Skype = 7,  // "skype:"
  Gg = 8,  // "gg:"
  Ymsgr = 9,  // "ymsgr:"
  Icq = 10,  // "icq:"
  Gtalk = 11,  // "gtalk:"
  SkypeStatusRoot = 107,  // status service, no image path: ignored
  YahooPages = 109,  // account configuration page or web messenger
  IcqWebSite = 110,
  IcqWebPager = 210,
  WindowsLiveUsers = 304,
  AolPresence = 306,
  SkypeStatusImage = 307,
  YahooPresence = 309,
};

inline constexpr TLinkKind kLinkPage = TLinkKind::Page;
inline constexpr TLinkKind kLinkSecurePage = TLinkKind::SecurePage;
inline constexpr TLinkKind kLinkMsnim = TLinkKind::Msnim;
inline constexpr TLinkKind kLinkXmpp = TLinkKind::Xmpp;
inline constexpr TLinkKind kLinkAim = TLinkKind::Aim;
inline constexpr TLinkKind kLinkSkype = TLinkKind::Skype;
inline constexpr TLinkKind kLinkGg = TLinkKind::Gg;
inline constexpr TLinkKind kLinkYmsgr = TLinkKind::Ymsgr;
inline constexpr TLinkKind kLinkIcq = TLinkKind::Icq;
inline constexpr TLinkKind kLinkGtalk = TLinkKind::Gtalk;
inline constexpr TLinkKind kLinkSkypeStatusRoot = TLinkKind::SkypeStatusRoot;
inline constexpr TLinkKind kLinkYahooPages = TLinkKind::YahooPages;
inline constexpr TLinkKind kLinkIcqWebSite = TLinkKind::IcqWebSite;
inline constexpr TLinkKind kLinkIcqWebPager = TLinkKind::IcqWebPager;
inline constexpr TLinkKind kLinkWindowsLiveUsers = TLinkKind::WindowsLiveUsers;
inline constexpr TLinkKind kLinkAolPresence = TLinkKind::AolPresence;
inline constexpr TLinkKind kLinkSkypeStatusImage = TLinkKind::SkypeStatusImage;
inline constexpr TLinkKind kLinkYahooPresence = TLinkKind::YahooPresence;

constexpr int LinkKindCode(TLinkKind kind) noexcept { return static_cast<int>(kind); }

// Kind of a link text, from its beginning after any blanks and control
// characters, compared with exact case (a scheme written in capitals is a page
// link).
TLinkKind ClassifyLink(std::string_view text);

// A prefix that ClassifyLink looks for and the kind it gives.
struct TLinkPrefix {
  std::string_view Prefix;
  TLinkKind Kind;
};
// The prefixes in the order ClassifyLink means them: the first that begins
// the text decides; a text that none begins is a page link.
std::span<const TLinkPrefix> LinkPrefixes() noexcept;

// Network of a messenger or presence kind; none for page links, for
// kLinkSkypeStatusRoot and for any other code.
std::optional<TImNetwork> NetworkOfLinkKind(TLinkKind kind);

// Index (1..34) of the first record of the scheme table whose scheme followed
// by ":" begins the lower-cased link; 0 when none does.
int SchemeIndex(std::string_view link);

}  // namespace skimbolt
