/*
 * Converts a site's own walking options to and from line-based text. SiteOptionsText walks the
 * CapabilityFields table, skips live fields and writes each remaining one as "Key=value", escaping
 * string members and writing any other member as a decimal integer. ApplySiteOptionsText splits
 * text into lines, matches each key against the same table and writes the parsed value back
 * through the field's member pointer. The two share only that table, so text is read back
 * correctly as long as the table's keys and types match the ones that wrote it.
 */
#include "journal/JournalSiteOptions.h"

#include <charconv>
#include <variant>

#include "crawl/SiteWalkerCapabilities.h"

namespace skimbolt {

namespace {

// Line breaks and backslashes inside a text value.
std::string Escaped(std::string_view text) {
  std::string result;
  for (const char c : text) {
    // The backslash is doubled so Unescaped can tell a real line break from a backslash followed
    // by 'n': a backslash then 'n' is written as three bytes, backslash backslash n, and read back
    // as the original two.
    if (c == '\\') {
      result += "\\\\";
    } else if (c == '\n') {
      result += "\\n";
    } else {
      result += c;
    }
  }
  return result;
}

// A backslash yields the next byte as it is, except 'n', which yields a line break; a backslash as
// the very last byte is kept.
std::string Unescaped(std::string_view text) {
  std::string result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      result += text[i + 1] == 'n' ? '\n' : text[i + 1];
      ++i;
    } else {
      result += text[i];
    }
  }
  return result;
}

bool ParseInt(std::string_view text, long long &value) {
  // Fails on empty text, a leading '+', trailing bytes such as "12x", or a number outside long
  // long.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::string SiteOptionsText(const TSiteWalkerCapabilities &capabilities) {
  std::string text;
  for (const TCapabilityField &field : CapabilityFields()) {
    // Live fields are skipped here and when applying, so they are never stored with the site.
    if (field.Live) continue;
    text += field.Key;
    text += '=';
    std::visit(
        [&](auto member) {
          const auto &value = capabilities.*member;
          using T = std::decay_t<decltype(value)>;
          if constexpr (std::is_same_v<T, std::string>) {
            text += Escaped(value);
          } else {
            // Every non-string member is widened to long long and written in decimal.
            text += std::to_string(static_cast<long long>(value));
          }
        },
        field.Member);
    text += '\n';
  }
  return text;
}

void ApplySiteOptionsText(std::string_view text, TSiteWalkerCapabilities &capabilities) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    // The last line may have no trailing newline; npos then empties text so the loop ends.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const std::size_t equals = line.find('=');
    // Lines without '=' are skipped; the value is everything after the first '=', so it may itself
    // hold '='.
    if (equals == std::string_view::npos) continue;
    const std::string_view key = line.substr(0, equals);
    const std::string_view value = line.substr(equals + 1);
    for (const TCapabilityField &field : CapabilityFields()) {
      if (field.Live || field.Key != key) continue;
      std::visit(
          [&](auto member) {
            auto &target = capabilities.*member;
            using T = std::decay_t<decltype(target)>;
            if constexpr (std::is_same_v<T, std::string>) {
              target = Unescaped(value);
            } else {
              long long number = 0;
              // An unreadable number leaves the field as it was; a readable one is converted to
              // the field's type with static_cast.
              if (ParseInt(value, number)) target = static_cast<T>(number);
            }
          },
          field.Member);
      // Each line stops at its first matching field; when a key occurs on several lines, the last
      // readable one sets the field.
      break;
    }
  }
}

}  // namespace skimbolt
