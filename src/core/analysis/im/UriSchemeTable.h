#pragma once
// The table of URI schemes known to the program: 79 records indexed from 0.
// Record 0 stands for "no known scheme"; records 35 to 78 are spare entries
// that alternate ("http", "-") and ("https", "-").

#include <string_view>

namespace skimbolt {

struct TUriScheme {
  std::string_view Scheme;
  std::string_view Description;
};

constexpr int kUriSchemeCount = 79;

// Record i (0..78); record 0 for an index outside the table.
const TUriScheme &UriScheme(int index);

}  // namespace skimbolt
