#pragma once
// Padding and cutting of texts to a width (report columns, counters with
// leading zeros). Widths and lengths count UTF-8 characters. Stateless; any
// thread.

#include <cstdint>
#include <string>
#include <string_view>

namespace skimbolt {

// Decimal n left-padded with "0" to at least `width` digits.
std::string ZeroPad(std::int64_t n, int width);
// Text cut to its first n characters, then pad appended until the length is
// at least n (a longer pad can overshoot; an empty pad adds nothing).
std::string PadRight(int n, std::string_view pad, std::string_view text);
// Text cut to its last n characters, then pad prepended until the length is at least n.
std::string PadLeft(int n, std::string_view pad, std::string_view text);
// Text centred in n characters; an odd remainder goes to the right.
std::string PadCentre(int n, std::string_view pad, std::string_view text);

}  // namespace skimbolt
