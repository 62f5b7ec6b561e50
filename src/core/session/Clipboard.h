#pragma once
// The text clipboard as the session commands and the exports see it, and a
// clipboard kept in memory (the command-line program, the tests). Main thread only.

#include <optional>
#include <string>
#include <string_view>

namespace skimbolt {

class IClipboard {
 public:
  virtual ~IClipboard() = default;
  // The clipboard's text; empty when it holds no text or cannot be read.
  virtual std::optional<std::string> GetText() = 0;
  // Empties the clipboard and puts the text on it; false when it failed.
  virtual bool SetText(std::string_view text) = 0;
  virtual void Clear() = 0;
};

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
