#pragma once
// The state of one site of the session. The code is one byte and doubles as
// the image index of the site's row.

#include <cstdint>
#include <string>

namespace skimbolt {

enum class TSiteState : std::uint8_t {
  Queued = 0,
  Walking = 1,
  Terminated = 2,
  NoResponse = 3,
  BlackListed = 4,
  WalkerRules = 5,
  Paused = 6,
  Canceled = 7,
  TimedOut = 8,  // reserved: nothing sets it
  Forbidden = 9,  // reserved: nothing sets it
  RootMediaRefused = 10,
  Redirected = 11,
  HeaderInaccessible = 12,
  ThreadError = 13,
  Recycling = 14,
  Unknown = 15,
};

// The names the rest of the program uses for the states.
inline constexpr TSiteState ssQueued = TSiteState::Queued;
inline constexpr TSiteState ssWalking = TSiteState::Walking;
inline constexpr TSiteState ssTerminated = TSiteState::Terminated;
inline constexpr TSiteState ssNoResponse = TSiteState::NoResponse;
inline constexpr TSiteState ssBlackListed = TSiteState::BlackListed;
inline constexpr TSiteState ssWalkerRules = TSiteState::WalkerRules;
inline constexpr TSiteState ssPaused = TSiteState::Paused;
inline constexpr TSiteState ssCanceled = TSiteState::Canceled;
inline constexpr TSiteState ssTimedOut = TSiteState::TimedOut;
inline constexpr TSiteState ssForbidden = TSiteState::Forbidden;
inline constexpr TSiteState ssRootMediaRefused = TSiteState::RootMediaRefused;
inline constexpr TSiteState ssRedirected = TSiteState::Redirected;
inline constexpr TSiteState ssHeaderInaccessible = TSiteState::HeaderInaccessible;
inline constexpr TSiteState ssThreadError = TSiteState::ThreadError;
inline constexpr TSiteState ssRecycling = TSiteState::Recycling;
inline constexpr TSiteState ssUnknown = TSiteState::Unknown;

// The state's code: its byte in files and its row image index.
constexpr int SiteStateCode(TSiteState state) noexcept { return static_cast<int>(state); }
// The state of a code; a code outside 0..15 reads as ssUnknown.
constexpr TSiteState SiteStateFromCode(int code) noexcept {
  return (code >= 0 && code <= 15) ? static_cast<TSiteState>(code) : TSiteState::Unknown;
}

// States that keep a session running: queued, walking, paused, thread error
// and recycling.
bool IsActiveState(TSiteState state) noexcept;

// Display text of a state in the current language (13 and 14 both read
// "recycling"; any code above 15 reads "unknown").
std::string SiteStateDisplayText(TSiteState state);

}  // namespace skimbolt
