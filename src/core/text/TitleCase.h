#pragma once
#include <string>
#include <string_view>

namespace skimbolt {

// First character upper-cased; every later character upper-cased when the
// character before it is not an ASCII letter or digit. Only a-z change.
std::string TitleCase(std::string_view text);

}  // namespace skimbolt
