#pragma once
// Letter case of the program's 8-bit code page (Windows-1252): A-Z, the
// accented capitals 192-222 (but not 215, the multiplication sign) and the
// pairs 138/154, 140/156, 142/158, 159/255. Stateless; any thread.

#include <array>
#include <string>
#include <string_view>

namespace skimbolt {

namespace ansi_case_detail {
extern const std::array<char, 256> kLowerTable;  // every code's lower-case code
}

inline char AnsiLowerChar(char c) noexcept { return ansi_case_detail::kLowerTable[static_cast<unsigned char>(c)]; }
// Every character lowered as AnsiLowerChar does; runs of ASCII text are
// lowered eight bytes at a time.
std::string AnsiLowerCase(std::string_view text);
// The same into `out` (its contents replaced), whose storage is reused.
void AnsiLowerCaseInto(std::string_view text, std::string &out);

}  // namespace skimbolt
