#pragma once
// Letter case of the program's 8-bit code page (Windows-1252): A-Z, the
// accented capitals 192-222 (but not 215, the multiplication sign) and the
// pairs 138/154, 140/156, 142/158, 159/255.

#include <string>
#include <string_view>

namespace skimbolt {

char AnsiLowerChar(char c) noexcept;
std::string AnsiLowerCase(std::string_view text);

}  // namespace skimbolt
