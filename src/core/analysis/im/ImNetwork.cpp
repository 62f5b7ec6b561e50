/*
 * Maps a messenger network to its scheme word by using the network's number as an index into a
 * table listed in enum order.
 */
#include "analysis/im/ImNetwork.h"

#include <array>

namespace skimbolt {

std::string ImSchemeWord(TImNetwork network) {
  const int code = ImNetworkCode(network);
  static constexpr std::array<const char *, kImNetworkCount> kWords = {"msnim", "xmpp",  "aim", "skype",
                                                                       "gg",    "ymsgr", "icq", "gtalk"};
  // A number cast from outside 0..7 gets the placeholder text.
  if (code < 0 || code >= kImNetworkCount) return "<unknown protocol>";
  return kWords[static_cast<std::size_t>(code)];
}

}  // namespace skimbolt
