#pragma once
// SHA-256 digests as lower-case hexadecimal text. Stateless; any thread.

#include <optional>
#include <string>
#include <string_view>

namespace skimbolt {

std::string Sha256Hex(std::string_view data);
// The digest of a file's bytes; none when the file cannot be read.
std::optional<std::string> Sha256HexOfFile(const std::string &path);

}  // namespace skimbolt
