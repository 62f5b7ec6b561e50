/*
 * Fetches a catalog text in the current language and fills its %s placeholders from the given
 * arguments.
 */
#include "CliText.h"

#include "catalog/CatalogFormat.h"
#include "catalog/MessageCatalog.h"

namespace skimbolt::cli {

std::string CliText(int id, const std::vector<std::string> &arguments) {
  const std::string text = GetCatalogText(id);
  // Only the first two arguments are passed on; a third or later one is dropped.
  switch (arguments.size()) {
    case 0: return FormatCatalog(text, {});
    case 1: return FormatCatalog(text, {arguments[0]});
    default: return FormatCatalog(text, {arguments[0], arguments[1]});
  }
}

}  // namespace skimbolt::cli
