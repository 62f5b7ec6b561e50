/*
 * Turns the options store and this build's constants into the settings that the update threads
 * copy. It also supplies the plain helpers they use: hexadecimal decoding for the build key and
 * for signature files, the private install folder, the version and user-agent texts, the address
 * filter and the HTTP client settings. UpdateSettingsFrom calls BuildUpdatePublicKey and
 * DefaultInstallFolder unless the overrides replace them. The only state kept is the build key,
 * decoded once.
 */
#include "update/UpdateSettings.h"

#include <algorithm>
#include <cstdlib>

#include "config/Options.h"
#include "platform/AsciiText.h"
#include "platform/SignatureCheck.h"

namespace skimbolt {

// The update public key of this build, as 64 hexadecimal digits (set by the build).
#ifndef SKIMBOLT_UPDATE_PUBLIC_KEY
#define SKIMBOLT_UPDATE_PUBLIC_KEY ""
#endif

namespace {

// Gives the value of one hexadecimal digit in either case, or -1 for any other character, so that
// HexBytes can reject the whole run.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const char lower = LowerAscii(c);
  if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
  return -1;
}

// The bytes of an even run of hexadecimal digits; none when it is not one.
std::optional<std::string> HexBytes(std::string_view digits) {
  // Each byte needs two digits, read high digit first: "0a" gives the byte 10, while "g0" or an
  // odd-length run gives none.
  if (digits.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  bytes.reserve(digits.size() / 2);
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    const int high = HexValue(digits[i]), low = HexValue(digits[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes += static_cast<char>(high * 16 + low);
  }
  return bytes;
}

}  // namespace

std::string BuildUpdatePublicKey() {
  // The key is decoded on the first call and then kept. A macro that is not an even run of
  // hexadecimal digits gives the same empty key as an unset one.
  static const std::string key = HexBytes(SKIMBOLT_UPDATE_PUBLIC_KEY).value_or(std::string());
  return key;
}

std::optional<std::string> ReadSignatureText(std::string_view text) {
  // A text of exactly the signature's length is taken as raw bytes before any trimming, so raw
  // bytes that begin or end with blank codes are kept whole.
  if (text.size() == kEd25519SignatureBytes) return std::string(text);
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  // After trimming, only exactly twice the signature length is accepted; HexBytes then rejects any
  // character that is not a digit.
  if (text.size() != 2 * kEd25519SignatureBytes) return std::nullopt;
  return HexBytes(text);
}

TUpdateSettings UpdateSettingsFrom(const TOptions &options, const TUpdateOverrides &overrides) {
  TUpdateSettings settings;
  settings.DescriptorUrl = options.GetString("UpdateDescriptorURL");
  settings.CaFile = options.GetString("UpdateCAFile");
  // An override key replaces the build's key even when the override is empty.
  settings.PublicKey = overrides.PublicKey ? *overrides.PublicKey : BuildUpdatePublicKey();
  if (overrides.DescriptorDeadline) settings.DescriptorDeadline = *overrides.DescriptorDeadline;
  if (overrides.InstallerDeadline) settings.InstallerDeadline = *overrides.InstallerDeadline;
  // When neither source gives a folder, the folder stays empty, which means updates are refused.
  // Any other folder gets a trailing slash, so "/tmp/u" becomes "/tmp/u/".
  settings.InstallFolder = overrides.InstallFolder.empty() ? DefaultInstallFolder() : overrides.InstallFolder;
  if (!settings.InstallFolder.empty() && settings.InstallFolder.back() != '/') settings.InstallFolder += '/';
  // Zero or negative sizes become 1 MB. Widening before the multiplication keeps 4096 MB at
  // 4294967296 bytes instead of overflowing a 32-bit int.
  const std::int32_t megabytes = std::max(1, options.GetInt("UpdateMaxSizeMB"));
  settings.MaxInstallerBytes = static_cast<std::uint64_t>(megabytes) * 1024 * 1024;
  // Countdowns outside the range are pulled into 5..30: 2 becomes 5 and 60 becomes 30.
  settings.RestartSeconds = std::clamp(options.GetInt("AutoUpdateRT"), 5, 30);
  // Any language value other than 1 falls back to 0.
  settings.Language = options.GetInt("Language") == 1 ? 1 : 0;
  settings.Proxy.Use = options.GetBool("ProxyUse");
  settings.Proxy.BasicAuthentication = options.GetBool("ProxyBasicAuthentication");
  settings.Proxy.Server = options.GetString("ProxyServer");
  settings.Proxy.Port = options.GetInt("ProxyPort");
  settings.Proxy.UserName = options.GetString("ProxyUserName");
  settings.Proxy.Password = options.GetString("ProxyPassword");
  return settings;
}

std::string DefaultInstallFolder() {
  std::string base;
  // Only absolute paths count. A relative XDG_DATA_HOME falls back to HOME, and a relative or
  // missing HOME gives "".
  if (const char *data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/') {
    base = data;
  } else if (const char *home = std::getenv("HOME"); home && home[0] == '/') {
    base = std::string(home) + "/.local/share";
  } else {
    return {};
  }
  // base is never empty here, because it starts with '/'.
  if (base.back() != '/') base += '/';
  return base + "Skimbolt/";
}

std::string CurrentVersionText() { return "Skimbolt " + std::string(kUpdateFileVersion); }

std::string UpdateUserAgent() {
  const std::string_view version = kUpdateFileVersion;
  const std::size_t lastDot = version.rfind('.');
  return "Skimbolt Updater version " + std::string(version.substr(0, lastDot)) + " / build " +
         std::string(version.substr(lastDot + 1));
}

bool IsAllowedUpdateUrl(std::string_view url) {
  // https only needs something after the scheme; its host is not filtered.
  if (StartsWithNoCaseAscii(url, "https://")) return url.size() > 8;
  if (!StartsWithNoCaseAscii(url, "http://")) return false;
  std::string_view host = url.substr(7);
  host = host.substr(0, host.find_first_of("/?#"));
  if (const std::size_t at = host.rfind('@'); at != std::string_view::npos) host = host.substr(at + 1);
  host = host.substr(0, host.find(':'));
  // A dotted IPv4 address in 127.0.0.0/8.
  if (host.substr(0, 4) != "127.") return false;
  int parts = 0;
  std::size_t start = 0;
  // The last part ends at host.size(), which sets start one past the end and stops the loop.
  while (start <= host.size()) {
    const std::size_t dot = std::min(host.find('.', start), host.size());
    const std::string_view part = host.substr(start, dot - start);
    if (part.empty() || part.size() > 3 || !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        std::stoi(std::string(part)) > 255)
      return false;
    ++parts;
    start = dot + 1;
  }
  return parts == 4;
}

THttpClientSettings UpdateClientSettings(const TUpdateSettings &settings, std::string referer, std::uint64_t maxBytes) {
  THttpClientSettings client;
  client.ReadTimeOutMs = settings.ReadTimeOutMs;
  // The connect time-out reuses the read time-out value.
  client.ConnectTimeOutMs = settings.ReadTimeOutMs;
  client.HandleRedirects = false;
  client.UseCookies = false;
  client.Proxy = settings.Proxy;
  client.UserAgent = UpdateUserAgent();
  client.Referer = std::move(referer);
  client.MaxBodyBytes = maxBytes;
  client.VerifyPeer = true;
  client.CaFile = settings.CaFile;
  return client;
}

}  // namespace skimbolt
