/*
 * Expands the "%s" and "%d" placeholders in one left-to-right scan, taking the arguments in order
 * through a single cursor.
 */
#include "catalog/CatalogFormat.h"

namespace skimbolt {

std::string FormatCatalog(std::string_view text, std::initializer_list<CatalogArg> args) {
  std::string out;
  out.reserve(text.size() + 32);
  const CatalogArg *next = args.begin();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    // A '%' that ends the text is copied as it is, so "100%" stays "100%".
    if (ch != '%' || i + 1 == text.size()) {
      out += ch;
      continue;
    }
    const char conversion = text[i + 1];
    if (conversion == '%') {
      out += '%';
      ++i;
    } else if (conversion == 's' || conversion == 'd') {
      if (next != args.end()) {
        out += next->Text();
        ++next;
      } else {
        out += ch;
        out += conversion;
      }
      ++i;
    } else {
      out += ch;
    }
  }
  return out;
}

}  // namespace skimbolt
