#pragma once
// What the update checker works with: the constants of this build, the
// settings it takes from the options store, where installers go, and which
// addresses it may download from. Main thread (settings are copied into the
// update threads).

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/HttpClient.h"
#include "version/BuildVersion.h"

namespace skimbolt {

class TOptions;

inline constexpr std::string_view kUpdateProductVersion = kProductVersionText;  // the product block's name
inline constexpr std::string_view kUpdateReleaseCode = kReleaseCode;            // this build's release
inline constexpr std::string_view kUpdateFileVersion = kVersionFull;            // four-part version of this build
inline constexpr std::string_view kInstallerPrefix = "Poldrake-update-";
inline constexpr std::string_view kInstallerSuffix = ".run";             // download and install
inline constexpr std::string_view kInstallerSuffixNoRestart = "_NR.run";  // download only
inline constexpr std::uint64_t kMaxDescriptorBytes = 1024 * 1024;

struct TUpdateSettings {
  std::string DescriptorUrl;          // "": no update server, every check finds nothing
  std::string InstallFolder;          // ends with "/"
  std::uint64_t MaxInstallerBytes = 512ull * 1024 * 1024;
  std::int32_t RestartSeconds = 10;   // the countdown before a restart
  int Language = 0;                   // 0 English, 1 French: the release name shown
  THttpProxySettings Proxy;
  std::int32_t ReadTimeOutMs = 10000;
  std::chrono::milliseconds DescriptorDeadline{60000};    // whole request
  std::chrono::milliseconds InstallerDeadline{1800000};  // whole request
};

// From "UpdateDescriptorURL", "UpdateMaxSizeMB", "AutoUpdateRT" (5..30),
// "Language" and the proxy options, with installers in `installFolder`
// (DefaultInstallFolder() when empty).
TUpdateSettings UpdateSettingsFrom(const TOptions &options, const std::string &installFolder = {});

// $XDG_DATA_HOME/Skimbolt/ (by default ~/.local/share/Skimbolt/).
std::string DefaultInstallFolder();

// "Skimbolt 1.2.0.3": the version text stored in "Version".
std::string CurrentVersionText();

// The user agent of the update requests.
std::string UpdateUserAgent();

// Downloads are made over https, or over http from a loopback address only.
bool IsAllowedUpdateUrl(std::string_view url);

// The client settings of an update request: no redirection, no cookie, the
// read time-out, the proxy, `referer` and a body limit of `maxBytes`.
THttpClientSettings UpdateClientSettings(const TUpdateSettings &settings, std::string referer, std::uint64_t maxBytes);

}  // namespace skimbolt
