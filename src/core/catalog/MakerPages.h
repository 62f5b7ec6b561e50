#pragma once
// The maker's web pages: server, page addresses and the tracking query added to
// every address that the program opens or shows.

#include <string>
#include <string_view>

namespace skimbolt {

// Scheme and host of the maker's web server, without a trailing slash.
inline constexpr std::string_view MakerHost{"https://www.tarnwick.com"};
// The web-site name shown to the user (screen tip of the online-help button).
inline constexpr std::string_view MakerSiteName{"www.tarnwick.com"};
// Campaign word of the tracking query.
inline constexpr std::string_view LinkCampaignWord{"Desktop"};

// Address of the hardware-requirements page in `language` (0 English, 1 French;
// any other value gives the English page), ending with the "$" marker.
std::string HardwarePageAddress(int language);

// Replaces every "$" of `address` with the tracking query naming `component`, the
// command, window or dialog that opens or shows the link. Characters of the
// component other than letters, digits, '_', '-' and '.' are percent-encoded so that
// the query stays one parameter.
std::string DecorateLink(std::string_view address, std::string_view component);

}  // namespace skimbolt
