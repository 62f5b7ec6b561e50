#pragma once
// The eight messenger networks an identifier can belong to, numbered 0..7.
// The number is stored with every recorded identifier and used as the row
// image of the identifier views.

#include <string>

namespace skimbolt {

constexpr int kImNetworkMsn = 0;     // "msnim"
constexpr int kImNetworkXmpp = 1;    // "xmpp"
constexpr int kImNetworkAim = 2;     // "aim"
constexpr int kImNetworkSkype = 3;   // "skype"
constexpr int kImNetworkGg = 4;      // "gg"
constexpr int kImNetworkYahoo = 5;   // "ymsgr"
constexpr int kImNetworkIcq = 6;     // "icq"
constexpr int kImNetworkGtalk = 7;   // "gtalk"
constexpr int kImNetworkCount = 8;

// The scheme word naming the network ("msnim", "xmpp", ...); any other number
// gives "<unknown protocol>".
std::string ImSchemeWord(int network);

}  // namespace skimbolt
