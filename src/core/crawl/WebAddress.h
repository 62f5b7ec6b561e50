#pragma once
// The one test of which addresses the program takes as web addresses. Only
// http and https addresses become sites (typed, pasted, imported or read
// from a session file), and only they, with "mailto:" for an author's link,
// are handed to the desktop. An address written without a scheme
// ("example.com/page", "host:8080/") is a web address: http is assumed.
// Stateless; any thread.

#include <cstdint>
#include <string_view>

namespace skimbolt {

enum class TAddressScheme : std::int32_t {
  None = 0,    // no scheme written
  Http = 1,
  Https = 2,
  Mailto = 3,
  Other = 4,   // file, javascript, smb, data...
};

// The scheme written at the start of `address` (blanks and control bytes
// around the address are ignored; letter case does not count). A colon
// followed by a port number ("host:8080") is no scheme.
TAddressScheme AddressSchemeOf(std::string_view address);

// http, https, or no scheme written.
bool IsWebAddress(std::string_view address);

}  // namespace skimbolt
