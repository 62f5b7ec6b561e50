#include "analysis/im/ImNetwork.h"

#include <array>

namespace skimbolt {

std::string ImSchemeWord(int network) {
  static constexpr std::array<const char *, kImNetworkCount> kWords = {"msnim", "xmpp",  "aim", "skype",
                                                                       "gg",    "ymsgr", "icq", "gtalk"};
  if (network < 0 || network >= kImNetworkCount) return "<unknown protocol>";
  return kWords[static_cast<std::size_t>(network)];
}

}  // namespace skimbolt
