#pragma once
// Hive keys of the options store and of the lists it creates. All paths are
// from the root of the settings hive.

#include <string_view>

#include "analysis/rules/RuleLists.h"

namespace skimbolt {

inline constexpr std::string_view kCompanyKey = "\\Software\\Tarnwick";
inline constexpr std::string_view kCommonSettingsKey = "\\Software\\Tarnwick\\Common Settings";
inline constexpr std::string_view kProductKey = "\\Software\\Tarnwick\\Skimbolt";
inline constexpr std::string_view kWalkingOptionsKey = "\\Software\\Tarnwick\\Skimbolt\\Walking Options";
inline constexpr std::string_view kExploringOptionsKey = "\\Software\\Tarnwick\\Skimbolt\\Exploring Options";
inline constexpr std::string_view kScanningOptionsKey = "\\Software\\Tarnwick\\Skimbolt\\Scanning Options";
inline constexpr std::string_view kDetectingOptionsKey = "\\Software\\Tarnwick\\Skimbolt\\Detecting Options";

inline constexpr std::string_view kRecentSessionsKey = "\\Software\\Tarnwick\\Skimbolt\\MRU";
inline constexpr std::string_view kRecentUrlsKey = "\\Software\\Tarnwick\\Skimbolt\\MRH";
inline constexpr std::string_view kHybridTextFileKey = "\\Software\\Tarnwick\\Common Settings\\Hybrid TextFile";
inline constexpr std::string_view kExtensionManagerKey = "\\Software\\Tarnwick\\Common Settings\\ExtensionManager";
// Present only in hives written by the older layout, where the proxy values had
// a key of their own; never written.
inline constexpr std::string_view kOldProxyKey = "\\Software\\Tarnwick\\Skimbolt\\Proxy";

// Base key of a stored rule list.
std::string_view RuleListBaseKey(TRuleListBase base);

}  // namespace skimbolt
