#pragma once
// The built-in extension lists of the file-type catalogue, read from the data
// file compiled into the program (data/filetypes/builtin_extensions.txt,
// format in data/filetypes/README.md).

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace skimbolt {

inline constexpr std::string_view kBuiltinExtensionsPath = "filetypes/builtin_extensions.txt";

// Entries per category code, in file order. Lines before the first "[code]"
// header are ignored; a header seen twice continues the same list; trailing
// blanks and a carriage return are cut from every line.
std::map<std::string, std::vector<std::string>, std::less<>> ParseBuiltinExtensions(std::string_view text);

// The entries the data file gives for `code` (empty for an unknown code).
// Parsed once, on first use; safe to call from any thread.
const std::vector<std::string> &BuiltinExtensions(std::string_view code);

}  // namespace skimbolt
