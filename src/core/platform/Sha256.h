#pragma once
// SHA-256 digests as lower-case hexadecimal text. Stateless; any thread.

#include <optional>
#include <string>
#include <string_view>

namespace skimbolt {

std::string Sha256Hex(std::string_view data);
// The digest of a file's bytes; none when the file cannot be read.
std::optional<std::string> Sha256HexOfFile(const std::string &path);
// The digest of the whole of an open file, read from its start with pread
// (the file's position is left alone); none on a read error.
std::optional<std::string> Sha256HexOfOpenFile(int fd);

}  // namespace skimbolt
