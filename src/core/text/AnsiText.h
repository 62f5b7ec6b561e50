#pragma once
// The program keeps texts as bytes of its 8-bit code page (Windows-1252);
// data files compiled into it are UTF-8.

#include <string>
#include <string_view>

namespace skimbolt {

// UTF-8 text turned into Windows-1252 bytes. Throws std::invalid_argument on
// malformed UTF-8 or on a character the code page lacks.
std::string Utf8ToAnsi(std::string_view text);

}  // namespace skimbolt
