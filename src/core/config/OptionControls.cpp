#include "config/OptionControls.h"

#include <algorithm>
#include <array>

#include "platform/AsciiText.h"

namespace skimbolt {

namespace {

using K = TOptionControlKind;

constexpr int kLanguages[] = {0, 0};  // "English", "Français": written in their own language
constexpr int kSchemes[] = {2113, 2114, 2115};
constexpr int kHints[] = {2118, 2147, 2148};
constexpr int kDateFormats[] = {0, 0, 0, 0};  // the current date in each format, made at run time
constexpr int kVerbose[] = {2034, 2035, 2036};
constexpr int kAdaptive[] = {2050, 2051, 2049, 2048};
constexpr int kScanModes[] = {2103, 2104, 2102};
constexpr int kMailModes[] = {2020, 2021, 2022};
constexpr int kOpenModes[] = {2336, 2337, 2338};
constexpr int kSaveModes[] = {2336, 2340, 2341};
constexpr int kImModes[] = {2220, 2221, 2222};
constexpr int kUrlModes[] = {2240, 2241, 2242};

constexpr TOptionControl Check(int page, std::string_view key, int caption, std::string_view enabledBy = {},
                               std::string_view mirror = {}) {
  return {page, K::Check, key, caption, 0, 1, 1, {}, enabledBy, mirror};
}
constexpr TOptionControl Spin(int page, std::string_view key, int caption, std::int32_t min, std::int32_t max,
                              std::int32_t step = 1, std::string_view enabledBy = {}) {
  return {page, K::Spin, key, caption, min, max, step, {}, enabledBy, {}};
}
constexpr TOptionControl Slider(int page, std::string_view key, int caption, std::int32_t min, std::int32_t max,
                                std::string_view enabledBy = {}) {
  return {page, K::Slider, key, caption, min, max, 1, {}, enabledBy, {}};
}
template <std::size_t N>
constexpr TOptionControl Choice(int page, std::string_view key, int caption, const int (&ids)[N]) {
  return {page, K::Choice, key, caption, 0, static_cast<std::int32_t>(N) - 1, 1, std::span<const int>(ids), {}, {}};
}
constexpr TOptionControl Other(int page, K kind, std::string_view key, int caption, std::string_view enabledBy = {}) {
  return {page, kind, key, caption, 0, 0, 1, {}, enabledBy, {}};
}

constexpr std::array kControls = {
    // 1 View
    Choice(1, "Language", 2119, kLanguages),
    Choice(1, "ColorScheme", 2023, kSchemes),
    Choice(1, "HintMode", 2117, kHints),
    Check(1, "GroupedViews", 2357),
    Check(1, "ExtendedErrors", 2032),
    Choice(1, "FormatCompleteDate", 2334, kDateFormats),
    Check(1, "CheckForAlert", 2150),
    // 2 Activity
    Choice(2, "LoggingVerbose", 2033, kVerbose),
    Check(2, "LoggingShowBox", 2037),
    Check(2, "LoggingAdaptBox", 2116),
    // 3 Resources
    Other(3, K::Processors, "AffinityMask", 2058),
    Check(3, "AlertOnAffinity", 2152),
    Spin(3, "ThreadsMax", 2075, 5, 200),
    Check(3, "ThreadsForce", 2077),
    Check(3, "ThreadsBooster", 2122),
    Check(3, "AlertOnThreads", 2153),
    // 4 the product
    Check(4, "AutoUpdate", 2044),
    Spin(4, "AutoUpdateRT", 2019, 5, 30),
    // 5 Network
    Check(5, "ProxyUse", 2042),
    Check(5, "ProxyBasicAuthentication", 2043, "ProxyUse"),
    Other(5, K::Text, "ProxyServer", 2038, "ProxyUse"),
    Other(5, K::Port, "ProxyPort", 2039, "ProxyUse"),
    Other(5, K::Text, "ProxyUserName", 2040, "ProxyUse"),
    Other(5, K::Text, "ProxyPassword", 2041, "ProxyUse"),
    Check(5, "AgentVerifyCertificates", 8815),
    // 6 Web agent
    Spin(6, "AgentReadTimeOut", 2045, 1000, 20000, 1000),
    Spin(6, "AgentMaxPause", 2057, 100, 20000, 100),
    Spin(6, "AgentRetry", 2046, 0, 20),
    Check(6, "AgentFurtiveMode", 2047),
    Slider(6, "AgentSpeedFactor", 2016, 0, 10),
    Check(6, "AgentHumanBehaviour", 2053),
    Spin(6, "AgentHumanMaxWait", 2052, 1000, 20000, 1000, "AgentHumanBehaviour"),
    TOptionControl{6, K::Adaptive, "AgentAdaptativeFactor", 2014, 0, 3, 1, std::span<const int>(kAdaptive), {}, {}},
    Check(6, "AgentCookiesManagerUse", 2010),
    Check(6, "SiteSlow", 2011),
    Check(6, "SiteSlowAdapt", 2012, "SiteSlow"),
    Slider(6, "SiteSlowAdaptMaxFactor", 2013, 1, 10, "SiteSlowAdapt"),
    // 7 Technologies
    Check(7, "AgentHandleRedirects", 2079),
    Spin(7, "AgentMaxRedirects", 2027, 1, 40, 1, "AgentHandleRedirects"),
    Check(7, "AgentHandleScriptedRedirects", 2080),
    Check(7, "AgentHandleMetaRedirects", 2056),
    Check(7, "AgentHandleFrames", 2078),
    Check(7, "AgentHandleCDATA", 2082),
    Check(7, "AgentHandleXML", 2081),
    Check(7, "AgentHandleSSL", 2121),
    Check(7, "AgentHandleCompressed", 2017),
    Check(7, "AgentForceEncode", 2015),
    // 8 Walking
    Spin(8, "WalkerDefaultDepthSite", 2085, 1, 10),
    Spin(8, "WalkerDefaultMaxSite", 2086, 1, 100, 5),
    Spin(8, "WalkerAllowedDepthSite", 2087, 5, 20),
    Spin(8, "WalkerAllowedMaxSite", 2088, 1, 10000, 10),
    Check(8, "WalkerNoEvasion", 2083),
    Check(8, "WalkerUseBlackList", 2084),
    // 9 Exploring
    Spin(9, "WalkerDefaultDepthPage", 2094, 1, 10),
    Spin(9, "WalkerDefaultMaxPage", 2095, 1, 100, 5),
    Spin(9, "WalkerAllowedDepthPage", 2096, 5, 20),
    Spin(9, "WalkerAllowedMaxPage", 2097, 1, 10000, 10),
    // 10 Scanning
    Choice(10, "ScannerLinkIEMode", 2006, kScanModes),
    Choice(10, "ScannerMailIEMode", 2018, kScanModes),
    Check(10, "ScannerPreClean", 2093),
    Check(10, "ScannerLimitSize", 2099),
    Spin(10, "ScannerMaxSize", 2098, 5, 2000, 5, "ScannerLimitSize"),
    Check(10, "ScannerLimitMimeType", 2100),
    Check(10, "ScannerExtensionFilter", 2101),
    // 11 Collecting mails
    Choice(11, "FinderMailIEMode", 2007, kMailModes),
    Check(11, "FinderMailTo", 2105),
    Check(11, "FinderSource", 2106),
    Check(11, "Supress", 2108),
    Check(11, "ExtraCar", 2109, {}, "ExtraCar"),
    Check(11, "Substitute", 2110),
    Check(11, "Clean", 2111, {}, "Clean"),
    Check(11, "Decode", 2107, {}, "Decode"),
    Check(11, "Validate", 2112),
    Check(11, "AntiPoisonerUse", 2028, {}, "AntiPoisonerUse"),
    Spin(11, "AntiPoisonerLimit", 2029, 10, 500, 1, "AntiPoisonerUse"),
    // 12 Sessions
    Check(12, "AutoOpenSession", 2331),
    Check(12, "ShowDateSession", 2332),
    Check(12, "AlertOnDataFormat", 2343, "CheckForAlert"),
    Check(12, "AddToMRU", 2356),
    Choice(12, "OpenWarningMode", 2335, kOpenModes),
    Choice(12, "SaveWarningMode", 2339, kSaveModes),
    Check(12, "AlertOnDeletion", 2345),
    Check(12, "TryToCorrectVORX", 2349),
    Check(12, "AlertOnCorrectVORX", 2350),
    Check(12, "AlertOnIncompleteImport", 2352),
    Check(12, "AlertOnMultiSite", 2353),
    // 16 Exports
    Check(16, "ExportByteOrderMark", 8322),
    // 13 Rules
    Check(13, "AlertOnRuleDeletion", 2346),
    Check(13, "CreateDisabled", 2347),
    Check(13, "DuplicateDisabled", 2348),
    // 14 Collecting IMs
    Choice(14, "FinderIMIEMode", 2007, kImModes),
    Check(14, "FinderIMPresence", 2223),
    Check(14, "ExtraCar", 2109, {}, "ExtraCar"),
    Check(14, "Clean", 2111, {}, "Clean"),
    Check(14, "Decode", 2107, {}, "Decode"),
    Check(14, "AntiPoisonerUse", 2028, {}, "AntiPoisonerUse"),
    Spin(14, "AntiPoisonerLimit", 2229, 10, 500, 1, "AntiPoisonerUse"),
    // 15 Collecting URLs
    Choice(15, "FinderURLIEMode", 2007, kUrlModes),
    Other(15, K::CheckList, "AcceptedPrototypes", 2224),
    Other(15, K::CheckList, "AcceptedTypes", 2226),
};

}  // namespace

std::span<const TOptionControl> OptionControls() { return kControls; }

const TOptionControl *FindOptionControl(std::string_view key) {
  for (const TOptionControl &control : kControls)
    if (EqualsNoCaseAscii(control.Key, key)) return &control;
  return nullptr;
}

std::int32_t ClampOptionValue(std::string_view key, std::int32_t value) {
  const TOptionControl *control = FindOptionControl(key);
  if (!control) return value;
  switch (control->Kind) {
    case K::Spin:
    case K::Slider:
    case K::Choice:
      return std::clamp(value, control->Min, control->Max);
    case K::Adaptive:
      return std::clamp(value, 0, 3 * 20);
    case K::Check:
    case K::Text:
    case K::Port:
    case K::CheckList:
    case K::Processors:
      break;
  }
  return value;
}

}  // namespace skimbolt
