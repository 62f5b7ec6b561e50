#pragma once
// The state of one site of the session. The code is one byte and doubles as
// the image index of the site's row.

#include <cstdint>
#include <string>

namespace skimbolt {

using TSiteState = std::uint8_t;

inline constexpr TSiteState ssQueued = 0;
inline constexpr TSiteState ssWalking = 1;
inline constexpr TSiteState ssTerminated = 2;
inline constexpr TSiteState ssNoResponse = 3;
inline constexpr TSiteState ssBlackListed = 4;
inline constexpr TSiteState ssWalkerRules = 5;
inline constexpr TSiteState ssPaused = 6;
inline constexpr TSiteState ssCanceled = 7;
inline constexpr TSiteState ssTimedOut = 8;   // reserved: nothing sets it
inline constexpr TSiteState ssForbidden = 9;  // reserved: nothing sets it
inline constexpr TSiteState ssRootMediaRefused = 10;
inline constexpr TSiteState ssRedirected = 11;
inline constexpr TSiteState ssHeaderInaccessible = 12;
inline constexpr TSiteState ssThreadError = 13;
inline constexpr TSiteState ssRecycling = 14;
inline constexpr TSiteState ssUnknown = 15;

// States that keep a session running: queued, walking, paused, thread error
// and recycling.
bool IsActiveState(TSiteState state) noexcept;

// Display text of a state in the current language (13 and 14 both read
// "recycling"; any code above 15 reads "unknown").
std::string SiteStateDisplayText(TSiteState state);

}  // namespace skimbolt
