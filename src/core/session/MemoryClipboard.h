#pragma once
// A clipboard kept in memory, for the command-line program and the tests;
// it can be told to refuse every text. Main thread only.

#include <optional>
#include <string>
#include <string_view>

#include "session/Clipboard.h"

namespace skimbolt {

class TMemoryClipboard final : public IClipboard {
 public:
  std::optional<std::string> GetText() override { return text_; }
  bool SetText(std::string_view text) override {
    if (Refuse) return false;
    text_ = std::string(text);
    return true;
  }
  void Clear() override { text_.reset(); }

  // Tests: every SetText fails while set.
  bool Refuse = false;

 private:
  std::optional<std::string> text_;
};

}  // namespace skimbolt
