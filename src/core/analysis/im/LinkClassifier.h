#pragma once
// Classification of the link texts that the page analysis hands to a walker:
// page links, messenger links and links to the presence services, and the
// index of a link's URI scheme.

#include <string_view>

#include "analysis/im/ImNetwork.h"
#include "analysis/im/UriSchemeTable.h"

namespace skimbolt {

// Link kinds answered by ClassifyLink.
constexpr int kLinkPage = 2;             // anything not listed below
constexpr int kLinkSecurePage = 3;       // "https://"
constexpr int kLinkMsnim = 4;            // "msnim:"
constexpr int kLinkXmpp = 5;             // "xmpp:"
constexpr int kLinkAim = 6;              // "aim:"
constexpr int kLinkSkype = 7;            // "skype:"
constexpr int kLinkGg = 8;               // "gg:"
constexpr int kLinkYmsgr = 9;            // "ymsgr:"
constexpr int kLinkIcq = 10;             // "icq:"
constexpr int kLinkGtalk = 11;           // "gtalk:"
constexpr int kLinkSkypeStatusRoot = 107; // status service, no image path: ignored
constexpr int kLinkYahooPages = 109;     // account configuration page or web messenger
constexpr int kLinkIcqWebSite = 110;
constexpr int kLinkIcqWebPager = 210;
constexpr int kLinkWindowsLiveUsers = 304;
constexpr int kLinkAolPresence = 306;
constexpr int kLinkSkypeStatusImage = 307;
constexpr int kLinkYahooPresence = 309;

// Kind of a link text, from its beginning after any blanks and control
// characters, compared with exact case (a scheme written in capitals is a page
// link).
int ClassifyLink(std::string_view text);

// Network (0..7) of a messenger or presence kind; -1 for page links, for
// kLinkSkypeStatusRoot and for any other code.
int NetworkOfLinkKind(int kind);

// Index (1..34) of the first record of the scheme table whose scheme followed
// by ":" begins the lower-cased link; 0 when none does.
int SchemeIndex(std::string_view link);

}  // namespace skimbolt
