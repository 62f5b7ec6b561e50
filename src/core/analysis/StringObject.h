#pragma once
// One string attached to an entry of a check list or combo list (the entry's
// code word, such as a protocol or a file-type category).

#include <string>
#include <utility>

namespace skimbolt {

class TStringObject {
 public:
  TStringObject() = default;
  explicit TStringObject(std::string value) : value_(std::move(value)) {}

  const std::string &Value() const noexcept { return value_; }
  void SetValue(std::string value) { value_ = std::move(value); }

 private:
  std::string value_;
};

}  // namespace skimbolt
