#pragma once
// The release descriptor of the update server: the block of this product and
// version, its releases in document order, and the first release newer than
// the running one. The descriptor is read as plain text, element by element,
// exactly as the server's format defines it (no XML parser: names are
// matched exactly, the product block's opening tag literally). Stateless;
// any thread.

#include <optional>
#include <string>
#include <string_view>

namespace skimbolt {

struct TUpdateRelease {
  std::string Code;         // "R004"
  std::string Url;          // download address without its suffix
  std::string Parameters;   // the installer's parameters, one text
  std::string DisplayName;  // in the interface language
  std::string Sha256;       // expected digest of the installer, lower-case hex; "" when none announced
};

// The text of the first element named `name` in `text` (between "<name>" and
// the next "</name>"), and the position just after its end tag; none when
// either tag is missing.
struct TDescriptorElement {
  std::string_view Content;
  std::size_t End = 0;
};
std::optional<TDescriptorElement> FindDescriptorElement(std::string_view text, std::string_view name);

// The number of a release code: the code without its first character, read
// as a whole decimal number; 0 when it does not read as one.
long long ReleaseNumber(std::string_view code);

// The first release of the block of `productVersion` whose number is greater
// than that of `currentCode`, with its display name in `language` (0 English
// "gb", 1 French "fr"); none when there is no such block or release, when a
// release lacks its "id", or when the release found lacks an address or a
// display name.
std::optional<TUpdateRelease> FindNewerRelease(std::string_view descriptor, std::string_view productVersion,
                                               std::string_view currentCode, int language);

}  // namespace skimbolt
