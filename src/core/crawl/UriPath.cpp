/*
 * Measures a directory path's depth by counting its slashes, and finds its parent by cutting the
 * path just after the slash that ends one level up.
 */
#include "crawl/UriPath.h"

#include <algorithm>
#include <cstddef>

namespace skimbolt {

std::int32_t PathDepthOf(std::string_view path) noexcept {
  const auto slashes = std::count(path.begin(), path.end(), '/');
  return slashes == 0 ? 0 : static_cast<std::int32_t>(std::min<std::ptrdiff_t>(slashes - 1, INT32_MAX));
}

std::string_view ParentPathOf(std::string_view path) noexcept {
  std::int32_t depth = PathDepthOf(path);
  if (depth == 0) return path;
  std::size_t pos = 0;
  for (;; ++pos) {
    // The loop stops at the depth-th slash, which always exists because depth is the slash count
    // minus one. For example, "/a/b/" (depth 2) stops at index 2 and gives "/a/".
    if (path[pos] == '/' && --depth == 0) break;
  }
  return path.substr(0, pos + 1);
}

}  // namespace skimbolt
