#pragma once
// The text clipboard as the session commands and the exports see it (a
// clipboard kept in memory: MemoryClipboard.h). Main thread only.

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

}  // namespace skimbolt
