#pragma once
// Splits a command-line text into words as a POSIX shell would, without any
// expansion: blanks separate words; '...' keeps everything literally; "..."
// keeps everything but a backslash before " \ $ ` or a line end; outside
// quotes a backslash keeps the next byte (a backslash-newline is removed).
// Stateless; any thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skimbolt {

// The words; none when a quote is left open or the text ends in a lone backslash.
std::optional<std::vector<std::string>> SplitShellWords(std::string_view text);

}  // namespace skimbolt
