// The update descriptor reader: whatever the server sends, the release found
// (if any) is made of pieces of the input, in both interface languages, and
// the element reader never reads past the text it was given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "update/UpdateDescriptor.h"

using namespace skimbolt;

namespace {

// This build's product block and release (kept here: the reader is built
// alone, without the update settings).
constexpr std::string_view kProduct = "Skimbolt 1.2";
constexpr std::string_view kCurrent = "R003";

void CheckInside(std::string_view input, std::string_view piece) {
  if (!piece.empty() && input.find(piece) == std::string_view::npos) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  // A private copy, so that AddressSanitizer sees a read past the end.
  const std::string copy(reinterpret_cast<const char *>(data), size);
  const std::string_view input(copy);
  for (const int language : {0, 1}) {
    const auto found = FindNewerRelease(input, kProduct, kCurrent, language);
    if (!found) continue;
    if (found->Url.empty() || found->DisplayName.empty()) std::abort();
    if (ReleaseNumber(found->Code) <= ReleaseNumber(kCurrent)) std::abort();
    CheckInside(input, found->Code);
    CheckInside(input, found->Url);
    CheckInside(input, found->Parameters);
    CheckInside(input, found->DisplayName);
    if (!found->Sha256.empty() && found->Sha256.size() != 64) std::abort();
  }
  for (const std::string_view name : {"release", "id", "name", "software"}) {
    const auto element = FindDescriptorElement(input, name);
    if (element && element->End > input.size()) std::abort();
  }
  (void)ReleaseNumber(input);
  return 0;
}
