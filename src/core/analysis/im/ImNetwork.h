#pragma once
// The eight messenger networks an identifier can belong to, numbered 0..7.
// The number is stored with every recorded identifier and used as the row
// image of the identifier views.

#include <string>

namespace skimbolt {

enum class TImNetwork : int {
  Msn = 0,    // "msnim"
  Xmpp = 1,   // "xmpp"
  Aim = 2,    // "aim"
  Skype = 3,  // "skype"
  Gg = 4,     // "gg"
  Yahoo = 5,  // "ymsgr"
  Icq = 6,    // "icq"
  Gtalk = 7,  // "gtalk"
};

inline constexpr TImNetwork kImNetworkMsn = TImNetwork::Msn;
inline constexpr TImNetwork kImNetworkXmpp = TImNetwork::Xmpp;
inline constexpr TImNetwork kImNetworkAim = TImNetwork::Aim;
inline constexpr TImNetwork kImNetworkSkype = TImNetwork::Skype;
inline constexpr TImNetwork kImNetworkGg = TImNetwork::Gg;
inline constexpr TImNetwork kImNetworkYahoo = TImNetwork::Yahoo;
inline constexpr TImNetwork kImNetworkIcq = TImNetwork::Icq;
inline constexpr TImNetwork kImNetworkGtalk = TImNetwork::Gtalk;
inline constexpr int kImNetworkCount = 8;

// The network's number: stored with each identifier, its row image.
constexpr int ImNetworkCode(TImNetwork network) noexcept { return static_cast<int>(network); }

// The scheme word naming the network ("msnim", "xmpp", ...); any other number
// gives "<unknown protocol>".
std::string ImSchemeWord(TImNetwork network);

}  // namespace skimbolt
