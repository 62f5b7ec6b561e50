#pragma once
// Fills the "%s" and "%d" placeholders of a catalog text. The text is never handed
// to printf: catalog and user texts may carry any '%' without harm.

#include <charconv>
#include <concepts>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

namespace skimbolt {

// One argument: a text or an integer (kept as its decimal form).
class CatalogArg {
 public:
  CatalogArg(std::string_view text) : text_(text) {}
  CatalogArg(const char *text) : text_(text ? std::string_view(text) : std::string_view()) {}
  CatalogArg(const std::string &text) : text_(text) {}
  template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
  CatalogArg(T number) {
    const auto result = std::to_chars(digits_, digits_ + sizeof digits_, number);
    text_ = std::string_view(digits_, static_cast<std::size_t>(result.ptr - digits_));
  }
  CatalogArg(const CatalogArg &) = delete;
  CatalogArg &operator=(const CatalogArg &) = delete;

  std::string_view Text() const { return text_; }

 private:
  char digits_[24] = {};
  std::string_view text_;
};

// Replaces, from left to right, each "%s" and "%d" of `text` with the next argument
// (an integer for "%s" shows as decimal, a text for "%d" shows as is); "%%" gives
// "%". A placeholder without an argument stays as written; extra arguments are
// ignored; any other '%' is kept.
std::string FormatCatalog(std::string_view text, std::initializer_list<CatalogArg> args);

}  // namespace skimbolt
