#pragma once
// The desktop's URL opener for the windows of the desktop program: web
// addresses (and, for an author's link, "mailto:" addresses) go to
// QDesktopServices, which hands them to the user's browser or mail program.
// Any other scheme (file, smb, javascript...) is refused and the refusal is
// told to the user: an address from a page or a session file must never
// start a local program. One lives for the whole run (DesktopUrlOpener()).
// Main thread.

#include <functional>
#include <string>

#include "platform/UrlOpener.h"

namespace skimbolt::gui {

class TDesktopUrlOpener final : public IUrlOpener {
 public:
  // Shows a refusal: the title and the text, in the catalog's words.
  using TRefusalView = std::function<void(const std::string &title, const std::string &text)>;

  // http and https only.
  bool OpenUrl(std::string_view address) override;
  // http, https and mailto.
  bool OpenAuthorLink(std::string_view address) override;
  // Default: a warning box over the active window.
  void SetRefusalView(TRefusalView view) { refusalView_ = std::move(view); }

 private:
  bool Open(std::string_view address, bool allowMail);
  TRefusalView refusalView_;
};

// The run's opener.
TDesktopUrlOpener &DesktopUrlOpener();

}  // namespace skimbolt::gui
