#pragma once
// The desktop's opener of addresses: a web page, a "mailto:" link or any
// other address is handed to whatever program the user's desktop chooses for
// it (the browser, the mail program). The program never waits for that
// program and never learns what it did. The desktop program gives a Qt
// implementation; tests give one that records the addresses. Main thread
// only; an opener is never owned by the windows that use it.

#include <string_view>

namespace skimbolt {

class IUrlOpener {
 public:
  virtual ~IUrlOpener() = default;
  // Hands `address` over; false when the desktop refused it (no program for
  // its scheme, an address that cannot be parsed).
  virtual bool OpenUrl(std::string_view address) = 0;
  // An author's link (a rule's author): a web address or a "mailto:"
  // address. By default the same as OpenUrl.
  virtual bool OpenAuthorLink(std::string_view address) { return OpenUrl(address); }
};

}  // namespace skimbolt
