/*
 * Reads an attribute keyword's values from a tag: the keyword and delimiters are searched in a
 * lower-cased copy, and each value is cut from the original text at the same offsets. Next handles
 * one occurrence per call, and NextOf caches each delimiter byte's position.
 */
#include "analysis/page/AttributeValueReader.h"

#include <algorithm>

#include "text/Utf8Text.h"

namespace skimbolt {
namespace {
bool StartsPlainValue(char c) { return c == '/' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); }
}  // namespace

TAttributeValueReader::TAttributeValueReader(std::string_view keyword, std::string_view text)
    : TAttributeValueReader(keyword, text, ownLower_) {}

TAttributeValueReader::TAttributeValueReader(std::string_view keyword, std::string_view text, std::string &scratch)
    : keyword_(keyword), text_(text) {
  // An empty keyword yields no values: at_ starts at npos, so Next returns false at once.
  if (keyword.empty()) {
    at_ = std::string::npos;
    return;
  }
  Utf8LowerCaseInto(text, scratch);
  lower_ = scratch;
  at_ = lower_.find(keyword);
}

std::size_t TAttributeValueReader::NextOf(unsigned char c, std::size_t from) {
  std::size_t &next = next_[c];
  // Searches only when c was never looked up or its cached hit lies before from; a cached npos
  // stays right because from never decreases.
  if (!known_[c] || (next != std::string::npos && next < from)) {
    next = lower_.find(static_cast<char>(c), from);
    known_[c] = true;
  }
  return next;
}

bool TAttributeValueReader::Next(std::string &value) {
  std::string_view view;
  if (!Next(view)) return false;
  value.assign(view);
  return true;
}

bool TAttributeValueReader::Next(std::string_view &value) {
  while (at_ != std::string::npos) {
    // An empty view at the end of text_ is the answer when the keyword ends the text.
    value = text_.substr(text_.size());
    const std::size_t after = at_ + keyword_.size();
    bool tooLong = false;
    if (after < lower_.size()) {
      const char c = lower_[after];
      std::size_t start = after;
      std::size_t end;
      if (StartsPlainValue(c)) {
        end = std::string::npos;
        for (const char stop : {' ', '"', '\'', '>'}) end = std::min(end, NextOf(static_cast<unsigned char>(stop), after));
      } else {
        start = after + 1;
        end = NextOf(static_cast<unsigned char>(c), start);
      }
      if (end == std::string::npos) end = lower_.size();
      // An overlong value is skipped, and the loop tries the next occurrence.
      tooLong = end - start > kMaxValueBytes;
      if (!tooLong) value = text_.substr(start, end - start);
    }
    // The next search starts past the keyword's first two characters.
    at_ = lower_.find(keyword_, at_ + std::min<std::size_t>(2, keyword_.size()));
    if (!tooLong) return true;
  }
  return false;
}

}  // namespace skimbolt
