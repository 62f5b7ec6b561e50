#include "config/RuleAuthorLinks.h"

#include <cstddef>

#include "platform/AsciiText.h"
#include "text/EntityDecoding.h"

namespace skimbolt {

namespace {

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
  return text;
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// The value of the first href attribute of an anchor element; nothing when
// the text is not one.
std::string_view AnchorTarget(std::string_view text) {
  // The text must start with "<a" followed by a blank or control character, so "<abbr" is not
  // taken for an anchor.
  if (!StartsWithNoCaseAscii(text, "<a") || text.size() < 3 || static_cast<unsigned char>(text[2]) > 32) return {};
  // Positions found in the lowered copy are used to index the original text, so the original keeps
  // the letter case of the address.
  const std::string lower = LowerAsciiText(text);
  // The search starts after "<a" and its separator; an "href" that is not followed by "=" is
  // skipped and the search goes on from there.
  std::size_t at = lower.find("href", 3);
  while (at != std::string::npos) {
    std::size_t i = at + 4;
    while (i < text.size() && text[i] == ' ') ++i;
    if (i < text.size() && text[i] == '=') {
      ++i;
      while (i < text.size() && text[i] == ' ') ++i;
      if (i >= text.size()) return {};
      const char quote = text[i];
      if (quote == '"' || quote == '\'') {
        const std::size_t end = text.find(quote, i + 1);
        // An opening quote with no closing quote makes the whole target empty.
        if (end == std::string_view::npos) return {};
        return text.substr(i + 1, end - i - 1);
      }
      std::size_t end = i;
      while (end < text.size() && text[end] != '>' && static_cast<unsigned char>(text[end]) > 32) ++end;
      return text.substr(i, end - i);
    }
    at = lower.find("href", at + 4);
  }
  return {};
}

}  // namespace

std::string RuleMailLink(std::string_view email) {
  std::string link = "mailto:";
  for (char c : Trimmed(email)) {
    // Characters such as "?", "&", "%" and line breaks are escaped, so they cannot begin a query
    // part in the mail link.
    if (IsAsciiLetter(c) || IsAsciiDigit(c) || c == '@' || c == '.' || c == '-' || c == '_' || c == '+')
      link += c;
    else
      link += PercentEscape(static_cast<unsigned char>(c));
  }
  return link;
}

std::string RuleWebLink(std::string_view field) {
  std::string_view text = Trimmed(field);
  // Markup that is not an anchor, or an anchor without a target, leaves nothing, and the result is
  // then empty.
  if (!text.empty() && text.front() == '<') text = Trimmed(AnchorTarget(text));
  if (text.empty()) return {};
  // A scheme word and ":"; "host:port" is no scheme.
  std::size_t i = 0;
  if (IsAsciiLetter(text[0])) {
    i = 1;
    while (i < text.size() && (IsAsciiLetter(text[i]) || IsAsciiDigit(text[i]) || text[i] == '+' || text[i] == '-' ||
                               text[i] == '.'))
      ++i;
  }
  // After a scheme word, ":" counts as a scheme only when "//", the end of the text or a non-digit
  // follows it; "example.org:8080/x" has a digit after the colon and is treated as host and port.
  const bool schemed = i > 0 && i < text.size() && text[i] == ':' &&
                       (text.substr(i + 1, 2) == "//" || i + 1 >= text.size() || !IsAsciiDigit(text[i + 1]));
  if (!schemed) return "http://" + std::string(text);
  const std::string_view scheme = text.substr(0, i);
  if (!EqualsNoCaseAscii(scheme, "http") && !EqualsNoCaseAscii(scheme, "https")) return {};
  if (text.substr(i + 1, 2) != "//" || text.size() == i + 3) return {};
  return std::string(text);
}

}  // namespace skimbolt
