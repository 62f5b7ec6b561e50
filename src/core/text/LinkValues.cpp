/*
 * Both functions decode the link with DecodeLinkText and cut out the value that follows a match
 * with ValueFrom. ValueAfter searches for key exactly as given, while QueryValue lower-cases the
 * name and adds "=".
 */
#include "text/LinkValues.h"

#include "text/Utf8Text.h"
#include "text/EntityDecoding.h"

namespace skimbolt {

namespace {

std::string ValueFrom(const std::string &decoded, std::size_t start) {
  // The value runs to the first "&" or "?" after start; a match at the very end gives "".
  const std::size_t end = decoded.find_first_of("&?", start);
  return decoded.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

std::string ValueAfter(std::string_view text, std::string_view key) {
  if (key.empty()) return std::string();
  const std::string decoded = DecodeLinkText(text);
  const std::size_t p = decoded.find(key);
  if (p == std::string::npos) return std::string();
  return ValueFrom(decoded, p + key.size());
}

std::string QueryValue(std::string_view text, std::string_view name) {
  if (name.empty()) return std::string();
  const std::string decoded = DecodeLinkText(text);
  const std::string key = Utf8LowerCase(name) + "=";
  for (std::size_t p = decoded.find(key); p != std::string::npos; p = decoded.find(key, p + 1)) {
    // An occurrence that follows any other character is skipped, and the search goes on from the
    // next byte.
    if (p == 0 || decoded[p - 1] == '?' || decoded[p - 1] == '&') return ValueFrom(decoded, p + key.size());
  }
  return std::string();
}

}  // namespace skimbolt
