#pragma once
// Data files compiled into the program (the data/ folder of the source tree).

#include <string>
#include <string_view>
#include <vector>

namespace skimbolt::data {

// Contents of the embedded file at `path` (relative to data/), or an empty view.
std::string_view Find(std::string_view path);
bool Exists(std::string_view path);
// Paths of the embedded files whose path begins with `prefix`, sorted.
std::vector<std::string> List(std::string_view prefix);

}  // namespace skimbolt::data
