/*
 * Opens addresses through the desktop's handler, refusing any that Qt cannot parse or that have no
 * scheme; one opener serves the whole run.
 */
#include "DesktopUrlOpener.h"

#include <QDesktopServices>
#include <QUrl>

#include "GuiText.h"

namespace skimbolt::gui {

bool TDesktopUrlOpener::OpenUrl(std::string_view address) {
  const QUrl url(ToQ(address), QUrl::TolerantMode);
  if (!url.isValid() || url.scheme().isEmpty()) return false;
  return QDesktopServices::openUrl(url);
}

IUrlOpener &DesktopUrlOpener() {
  static TDesktopUrlOpener opener;
  return opener;
}

}  // namespace skimbolt::gui
