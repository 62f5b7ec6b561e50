#include "text/CdataSections.h"

#include <algorithm>

#include "text/AnsiCase.h"
#include "text/EntityDecoding.h"

namespace skimbolt {

namespace {

constexpr std::string_view kOpen = "[cdata[";
constexpr std::string_view kClose = "]]";

std::string ProcessSections(std::string_view input, bool keepContent) {
  std::string text(input);
  // Positions are searched in a lower-cased copy that is edited alongside the
  // text; decoded content goes into both as it is.
  std::string copy = AnsiLowerCase(input);
  std::size_t openFrom = 0, closeFrom = 0;
  while (true) {
    const std::size_t a = copy.find(kOpen, openFrom);
    const std::size_t b = copy.find(kClose, closeFrom);
    if (a == std::string::npos || b == std::string::npos || a >= b) break;
    std::string content;
    if (keepContent) content = DecodeEscapes(std::string_view(text).substr(a + kOpen.size(), b - a - kOpen.size()), true);
    const std::size_t count = std::min(b - a + 3, text.size() - a);
    text.replace(a, count, content);
    copy.replace(a, count, content);
    // Nothing before a changed: an opening mark can start at the earliest 6
    // characters before a, a closing one 1 character before it.
    openFrom = a >= kOpen.size() - 1 ? a - (kOpen.size() - 1) : 0;
    closeFrom = a >= 1 ? a - 1 : 0;
  }
  return text;
}

}  // namespace

std::string DecodeCdataSections(std::string_view text) { return ProcessSections(text, true); }
std::string RemoveCdataSections(std::string_view text) { return ProcessSections(text, false); }

}  // namespace skimbolt
