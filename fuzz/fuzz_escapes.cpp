// The escape decoders and the CDATA passes over any text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/CdataSections.h"
#include "text/EntityDecoding.h"
#include "text/LinkValues.h"

using namespace skimbolt;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char *>(data), size);
  (void)DecodeEscapes(text, false);
  (void)DecodeEscapes(text, true);
  (void)DecodeLinkText(text);
  (void)EncodeHtml(text);
  (void)ValueAfter(text, "url=");
  (void)QueryValue(text, "u");
  const std::string removed = RemoveCdataSections(text);
  const std::string decoded = DecodeCdataSections(text);
  // Removing sections never lengthens a text.
  if (removed.size() > text.size()) __builtin_trap();
  return 0;
}
