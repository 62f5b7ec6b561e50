#pragma once
// Values read out of links after decoding them with DecodeLinkText.

#include <string>
#include <string_view>

namespace skimbolt {

// In DecodeLinkText(text): the characters after the first occurrence of key,
// up to the next "&" or "?" or the end; "" when key is absent or empty.
// The key is matched anywhere, also inside a longer word.
std::string ValueAfter(std::string_view text, std::string_view key);
// The value of query parameter `name` in DecodeLinkText(text): name + "=" must
// begin the text or follow "?" or "&", so that "t" does not match inside
// "format=". The name is compared ignoring case (the decoded text is lower case).
// The value runs to the next "&" or "?" or the end; "" when there is none.
std::string QueryValue(std::string_view text, std::string_view name);

}  // namespace skimbolt
