#pragma once
// The QApplication shared by every desktop-program test (offscreen platform
// unless the environment chooses another), and small helpers to wait for a
// condition while the Qt loop runs.

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/UrlOpener.h"

namespace skimbolt {
class TOptions;
}

namespace skimbolt::guitest {

// Options for walks of the loopback web that ask nothing and do not wait:
// processor and thread warnings off, no pauses, room for every walker, the
// interface in English.
void SetQuietWalkOptions(TOptions &options);

// The desktop's opener, kept in memory: the addresses handed over, in order.
class TRecordingUrlOpener final : public IUrlOpener {
 public:
  bool OpenUrl(std::string_view address) override {
    opened.emplace_back(address);
    return true;
  }
  std::vector<std::string> opened;
};

// Runs the Qt loop until `done` holds or `timeout` passes; returns `done()`.
bool WaitFor(const std::function<bool()> &done, std::chrono::milliseconds timeout = std::chrono::seconds(20));

}  // namespace skimbolt::guitest
