#pragma once
// Depth and parent of a URL's directory path.

#include <cstdint>
#include <string_view>

namespace skimbolt {

// The number of "/" in `path` minus one, and 0 when it has none: "/" is at
// depth 0, "/a/" at depth 1, "/a/b/" at depth 2.
std::int32_t PathDepthOf(std::string_view path) noexcept;

// `path` cut just after its (depth)-th "/": "/a/b/" gives "/a/"; "/a/" and "/"
// give "/"; a path of depth 0 (including "") is its own parent, so climbing
// never goes above the root. The result is a view of `path`.
std::string_view ParentPathOf(std::string_view path) noexcept;

}  // namespace skimbolt
