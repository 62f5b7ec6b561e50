#pragma once
// How a walker presents itself to web servers: the honest agent string, or in
// furtive mode a made-up browser agent string and a referer that looks like a
// visitor coming from a web portal or a search engine.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/RandomSource.h"

namespace skimbolt {

inline constexpr std::string_view AgentComponentName{"VelquinWalker"};
inline constexpr int AgentMajorVersion = 3;
inline constexpr int AgentMinorVersion = 21;
inline constexpr std::string_view AgentProductVersion{"1.2"};

// Fictional hosts of the furtive referers: "<cc>.<portal>/r/...",
// "<service>.<cc>.<second portal>/" and "<service>.<search engine>.<cc>".
inline constexpr std::string_view RefererPortalHost{"omniportal.net"};
inline constexpr std::string_view RefererSecondPortalHost{"webmundo.com"};
inline constexpr std::string_view RefererSearchEngineName{"seekora"};

// "3.21": the major version, ".", the minor version on at least two digits.
std::string AgentVersion();
// "VelquinWalker/3.21 (Skimbolt 1.2 https://www.tarnwick.com)".
std::string HonestUserAgent();

// n characters drawn uniformly from "a".."z" / "0".."9" (empty when n <= 0).
std::string RandomLetters(std::int32_t n, IRandomSource &random);
std::string RandomDigits(std::int32_t n, IRandomSource &random);

// Browser-like agent string, e.g. "Mozilla/5.0 (X11; U; ; fr; ab:1.23.) Gecko/12.3."
std::string MakeUserAgent(IRandomSource &random);
// Portal or search-engine referer, beginning with "http://".
std::string MakeReferer(IRandomSource &random);

// The one-in-five draw of the human-behaviour referer change: true when a random
// integer from 0 to 4, plus 1, is a multiple of 5.
bool DrawRefererChange(IRandomSource &random);

// The word tables, in their drawing order.
const std::vector<std::string_view> &BrowserWords();
const std::vector<std::string_view> &PlatformFamilyWords();
const std::vector<std::string_view> &EngineTokenWords();
const std::vector<std::string_view> &SystemTokenWords();
const std::vector<std::string_view> &ProductTokenWords();
const std::vector<std::string_view> &ServiceWords();
const std::vector<std::string_view> &RedirectPartWords();
const std::vector<std::string_view> &CountryCodes();  // 246 upper-case codes

}  // namespace skimbolt
