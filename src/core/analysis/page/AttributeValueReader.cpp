#include "analysis/page/AttributeValueReader.h"

#include <algorithm>

#include "text/AnsiCase.h"

namespace skimbolt {
namespace {
bool StartsPlainValue(char c) { return c == '/' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); }
}  // namespace

TAttributeValueReader::TAttributeValueReader(std::string_view keyword, std::string_view text)
    : keyword_(keyword), text_(text), lower_(keyword.empty() ? std::string() : AnsiLowerCase(text)),
      at_(keyword.empty() ? std::string::npos : lower_.find(keyword)) {}

bool TAttributeValueReader::Next(std::string &value) {
  if (at_ == std::string::npos) return false;
  value.clear();
  const std::size_t after = at_ + keyword_.size();
  if (after < lower_.size()) {
    const char c = lower_[after];
    std::size_t start = after;
    std::size_t end;
    if (StartsPlainValue(c)) {
      end = lower_.find_first_of(" \"'>", after);
    } else {
      start = after + 1;
      end = lower_.find(c, start);
    }
    if (end == std::string::npos) end = lower_.size();
    value.assign(text_.substr(start, end - start));
  }
  // The next search starts past the keyword's first two characters.
  at_ = lower_.find(keyword_, at_ + std::min<std::size_t>(2, keyword_.size()));
  return true;
}

}  // namespace skimbolt
