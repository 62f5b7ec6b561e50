#pragma once
// The desktop's URL opener for the windows of the desktop program: addresses
// go to QDesktopServices, which hands them to the user's browser or mail
// program. One lives for the whole run (DesktopUrlOpener()). Main thread.

#include "platform/UrlOpener.h"

namespace skimbolt::gui {

class TDesktopUrlOpener final : public IUrlOpener {
 public:
  bool OpenUrl(std::string_view address) override;
};

// The run's opener.
IUrlOpener &DesktopUrlOpener();

}  // namespace skimbolt::gui
