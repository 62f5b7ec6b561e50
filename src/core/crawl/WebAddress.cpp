/*
 * Reads the scheme at the start of an address after trimming blanks and control bytes. The text
 * before the first colon counts only if it is a scheme word and is not followed by a port number.
 * IsWebAddress accepts no scheme, http or https.
 */
#include "crawl/WebAddress.h"

#include "platform/AsciiText.h"
#include "platform/UriParser.h"

namespace skimbolt {
namespace {

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32 || c == 127; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "8080", "8080/...", "8080?..." or "8080#...": a port after a host, not the
// rest of an address with a scheme.
bool StartsWithPort(std::string_view rest) {
  std::size_t digits = 0;
  while (digits < rest.size() && IsDigit(rest[digits])) ++digits;
  if (digits == 0) return false;
  // The digits must run to the end or stop at '/', '?' or '#', so "8080x" is no port.
  return digits == rest.size() || rest[digits] == '/' || rest[digits] == '?' || rest[digits] == '#';
}

}  // namespace

TAddressScheme AddressSchemeOf(std::string_view address) {
  while (!address.empty() && IsBlank(address.front())) address.remove_prefix(1);
  while (!address.empty() && IsBlank(address.back())) address.remove_suffix(1);
  const std::size_t colon = address.find(':');
  if (colon == std::string_view::npos) return TAddressScheme::None;
  const std::string_view word = address.substr(0, colon);
  if (!IsUriSchemeWord(word)) return TAddressScheme::None;
  const std::string_view rest = address.substr(colon + 1);
  if (!rest.starts_with("//") && StartsWithPort(rest)) return TAddressScheme::None;
  if (EqualsNoCaseAscii(word, "http")) return TAddressScheme::Http;
  if (EqualsNoCaseAscii(word, "https")) return TAddressScheme::Https;
  if (EqualsNoCaseAscii(word, "mailto")) return TAddressScheme::Mailto;
  return TAddressScheme::Other;
}

bool IsWebAddress(std::string_view address) {
  const TAddressScheme scheme = AddressSchemeOf(address);
  return scheme == TAddressScheme::None || scheme == TAddressScheme::Http || scheme == TAddressScheme::Https;
}

}  // namespace skimbolt
