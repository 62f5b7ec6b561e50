#pragma once
// A list of texts, as the text helpers take and give them.

#include <string>
#include <vector>

namespace skimbolt {

using TStringList = std::vector<std::string>;

}  // namespace skimbolt
