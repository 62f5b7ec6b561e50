/*
 * Finds tags by exact text search. FindDescriptorElement is the step everything else is built on.
 * FindNewerRelease first cuts the descriptor down to the literal product block, then walks its
 * "release" elements in order, moving `rest` past each one. It skips releases that are not newer
 * than the current code. From the first newer one it builds the result, taking only the elements
 * that follow its "id".
 */
#include "update/UpdateDescriptor.h"

#include <charconv>
#include <string>

#include "platform/AsciiText.h"

namespace skimbolt {

// A tag with attributes or spaces is not matched. With nested elements of the same name, the first
// close tag wins. End counts from the start of `text`, not of the whole descriptor.
std::optional<TDescriptorElement> FindDescriptorElement(std::string_view text, std::string_view name) {
  const std::string open = "<" + std::string(name) + ">";
  const std::string close = "</" + std::string(name) + ">";
  const std::size_t start = text.find(open);
  if (start == std::string_view::npos) return std::nullopt;
  const std::size_t contentStart = start + open.size();
  const std::size_t end = text.find(close, contentStart);
  if (end == std::string_view::npos) return std::nullopt;
  return TDescriptorElement{text.substr(contentStart, end - contentStart), end + close.size()};
}

// "R004" gives 4. "", "R" and "R4a" give 0, as does a number that overflows. from_chars accepts a
// minus sign, so "R-3" gives -3.
long long ReleaseNumber(std::string_view code) {
  if (code.empty()) return 0;
  const std::string_view digits = code.substr(1);
  long long number = 0;
  const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (digits.empty() || result.ec != std::errc() || result.ptr != digits.data() + digits.size()) return 0;
  return number;
}

namespace {

// A missing element and an empty one both give "".
std::string ElementText(std::string_view text, std::string_view name) {
  const auto element = FindDescriptorElement(text, name);
  return element ? std::string(element->Content) : std::string();
}

// Exactly 64 hexadecimal digits, in either case.
bool IsHexDigest(std::string_view text) {
  if (text.size() != 64) return false;
  for (char c : text) {
    const char lower = LowerAscii(c);
    if (!((lower >= '0' && lower <= '9') || (lower >= 'a' && lower <= 'f'))) return false;
  }
  return true;
}

}  // namespace

std::optional<TUpdateRelease> FindNewerRelease(std::string_view descriptor, std::string_view productVersion,
                                               std::string_view currentCode, int language) {
  // The attribute has to match character for character, double quotes and a single space included.
  const std::string blockOpen = "<software name=\"" + std::string(productVersion) + "\">";
  const std::size_t blockStart = descriptor.find(blockOpen);
  if (blockStart == std::string_view::npos) return std::nullopt;
  std::string_view rest = descriptor.substr(blockStart + blockOpen.size());
  // The block ends at the first "</software>" after its opening tag.
  const std::size_t blockEnd = rest.find("</software>");
  if (blockEnd == std::string_view::npos) return std::nullopt;
  rest = rest.substr(0, blockEnd);

  // A current code that does not read as a number counts as 0, so every release numbered above 0
  // is newer.
  const long long current = ReleaseNumber(currentCode);
  for (;;) {
    const auto release = FindDescriptorElement(rest, "release");
    if (!release) return std::nullopt;
    // End counts from the start of `rest`, so this moves the search past the release just read.
    rest = rest.substr(release->End);
    const auto id = FindDescriptorElement(release->Content, "id");
    // A release without an "id" ends the whole search; the releases after it are never looked at.
    if (!id) return std::nullopt;
    if (ReleaseNumber(id->Content) <= current) continue;

    // The other elements count only after the release's "id".
    const std::string_view afterId = release->Content.substr(id->End);
    TUpdateRelease found;
    found.Code = std::string(id->Content);
    found.Url = ElementText(afterId, "url");
    found.Parameters = ElementText(afterId, "param");
    if (const auto name = FindDescriptorElement(afterId, "name"))
      found.DisplayName = ElementText(name->Content, language == 1 ? "fr" : "gb");
    const std::string digest = ElementText(afterId, "sha256");
    // A digest that is missing or malformed leaves Sha256 at "".
    if (IsHexDigest(digest)) found.Sha256 = LowerAsciiText(digest);
    // A newer release without an address or a display name ends the search with none. Later
    // releases are not tried.
    if (found.Url.empty() || found.DisplayName.empty()) return std::nullopt;
    return found;
  }
}

}  // namespace skimbolt
