/*
 * Opens an address through QDesktopServices only when the program's own scheme reader and QUrl
 * both see http, https or, for author links, mailto. Otherwise the refusal goes to the caller's
 * view, or to a warning box when none is set, and false is returned.
 */
#include "adapters/DesktopUrlOpener.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

#include "catalog/CatalogFormat.h"
#include "catalog/MessageCatalog.h"
#include "catalog/MessageIds.h"
#include "crawl/WebAddress.h"
#include "language/GuiText.h"

namespace skimbolt::gui {

bool TDesktopUrlOpener::Open(std::string_view address, bool allowMail) {
  const TAddressScheme scheme = AddressSchemeOf(address);
  const bool allowed = scheme == TAddressScheme::Http || scheme == TAddressScheme::Https ||
                       (allowMail && scheme == TAddressScheme::Mailto);
  const QUrl url(ToQ(address), QUrl::TolerantMode);
  // QUrl reads the scheme again: both readings must agree on it.
  const QString qtScheme = url.scheme().toLower();
  const bool agreed = qtScheme == QStringLiteral("http") || qtScheme == QStringLiteral("https") ||
                      (allowMail && qtScheme == QStringLiteral("mailto"));
  // Example: "mailto:x" through OpenUrl has allowMail false, so allowed is false and it is
  // refused, even though QUrl reads it as valid.
  if (!allowed || !url.isValid() || !agreed) {
    const std::string title = GetCatalogText(msg::RefusedTitle);
    const std::string text =
        FormatCatalog(GetCatalogText(allowMail ? msg::RefusedWebOrMail : msg::RefusedWeb), {address});
    if (refusalView_) {
      refusalView_(title, text);
    } else {
      QMessageBox::warning(QApplication::activeWindow(), ToQ(title), ToQ(text));
    }
    return false;
  }
  // Returns what QDesktopServices reports, so false here also covers an allowed address that did
  // not open.
  return QDesktopServices::openUrl(url);
}

bool TDesktopUrlOpener::OpenUrl(std::string_view address) { return Open(address, false); }

bool TDesktopUrlOpener::OpenAuthorLink(std::string_view address) { return Open(address, true); }

TDesktopUrlOpener &DesktopUrlOpener() {
  // Built on the first call and shared by every later caller.
  static TDesktopUrlOpener opener;
  return opener;
}

}  // namespace skimbolt::gui
