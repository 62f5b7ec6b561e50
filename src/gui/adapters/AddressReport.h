#pragma once
// Hands an address to the desktop's opener and, when no program accepts it
// (no web browser installed, an address the desktop cannot read), tells the
// user so with the address, instead of leaving the command without effect.
// Main thread.

#include <QString>

#include <string_view>

class QWidget;

namespace skimbolt {
class IUrlOpener;
}

namespace skimbolt::gui {

// True when the opener took `address`; otherwise the message is shown over
// `parent` with `title` (the command's caption) and false comes back.
bool OpenAddressOrReport(QWidget *parent, IUrlOpener &opener, std::string_view address, const QString &title);

}  // namespace skimbolt::gui
