#pragma once
// What the update checker works with: the constants of this build, the
// settings it takes from the options store, where installers go, and which
// addresses it may download from. Main thread (settings are copied into the
// update threads).
//
// Who the update server is: every update request checks the server's
// certificate and host name against the system's trust store (or the
// authorities of "UpdateCAFile" when set), whatever the walkers do. A build
// made with an update public key (CMake SKIMBOLT_UPDATE_PUBLIC_KEY, 64
// hexadecimal digits: a raw Ed25519 public key) also asks for the
// descriptor's detached signature at the descriptor's address followed by
// ".sig": the 64-byte Ed25519 signature of the descriptor's exact bytes, as
// they are or as 128 hexadecimal digits (blanks and line ends around them are
// ignored). A descriptor without a valid signature is refused; the digests it
// announces are only believed once it is proven.

#include <chrono>
#include <cstdint>
#include <optional>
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
inline constexpr std::string_view kSignatureSuffix = ".sig";  // the descriptor's detached signature
// A signature file is 64 bytes, or 128 digits with a few blanks around them.
inline constexpr std::uint64_t kMaxSignatureBytes = 4096;

struct TUpdateSettings {
  std::string DescriptorUrl;          // "": no update server is set
  std::string InstallFolder;          // ends with "/"; "": there is no private folder, updates are refused
  std::string CaFile;                 // "UpdateCAFile": the authorities trusted instead of the system's
  std::string PublicKey;              // raw Ed25519 key the descriptor must be signed with; "": none
  std::uint64_t MaxInstallerBytes = 512ull * 1024 * 1024;
  std::int32_t RestartSeconds = 10;   // the countdown before a restart
  int Language = 0;                   // 0 English, 1 French: the release name shown
  THttpProxySettings Proxy;
  std::int32_t ReadTimeOutMs = 10000;
  std::chrono::milliseconds DescriptorDeadline{60000};    // whole request
  std::chrono::milliseconds InstallerDeadline{1800000};  // whole request
};

// What a test, or a program with needs of its own, changes in the settings
// taken from the options.
struct TUpdateOverrides {
  std::string InstallFolder;                // "": DefaultInstallFolder()
  std::optional<std::string> PublicKey;     // raw key; none: this build's key (BuildUpdatePublicKey())
  std::optional<std::chrono::milliseconds> DescriptorDeadline;
  std::optional<std::chrono::milliseconds> InstallerDeadline;
};

// From "UpdateDescriptorURL", "UpdateCAFile", "UpdateMaxSizeMB",
// "AutoUpdateRT" (5..30), "Language" and the proxy options, with this build's
// public key and installers in DefaultInstallFolder(), unless `overrides`
// says otherwise.
TUpdateSettings UpdateSettingsFrom(const TOptions &options, const TUpdateOverrides &overrides = {});

// $XDG_DATA_HOME/Skimbolt/, or ~/.local/share/Skimbolt/ without it; "" when
// neither variable names a folder (no shared folder is ever used instead).
std::string DefaultInstallFolder();

// The raw Ed25519 public key this build was made with; "" when none.
std::string BuildUpdatePublicKey();

// The 64 bytes of a detached signature file: the raw bytes, or 128
// hexadecimal digits with blanks around them; none when it is neither.
std::optional<std::string> ReadSignatureText(std::string_view text);

// "Skimbolt 1.2.0.3": the version text stored in "Version".
std::string CurrentVersionText();

// The user agent of the update requests.
std::string UpdateUserAgent();

// Downloads are made over https, or over http from a loopback address only.
bool IsAllowedUpdateUrl(std::string_view url);

// The client settings of an update request: no redirection, no cookie, the
// read time-out, the proxy, `referer`, a body limit of `maxBytes`, and the
// server's certificate verified (against CaFile when set).
THttpClientSettings UpdateClientSettings(const TUpdateSettings &settings, std::string referer, std::uint64_t maxBytes);

}  // namespace skimbolt
