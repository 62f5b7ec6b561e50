/*
 * Converts between UTF-8 engine strings and QString and shapes catalog texts for their use:
 * Caption passes the text unchanged, Label and DialogText turn "&&" into "&", and DialogText also
 * turns backslash-n pairs into newlines. AccessibleText and ScreenTip build spoken and hover texts
 * from captions.
 */
#include "language/GuiText.h"

#include <algorithm>

#include "catalog/MessageCatalog.h"
#include "catalog/MessageIds.h"

namespace skimbolt::gui {

QString ToQ(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

std::string FromQ(const QString &text) { return text.toUtf8().toStdString(); }

QString Caption(int id) { return ToQ(GetCatalogText(id)); }

QString Label(int id) { return ToQ(GetCatalogText(id)).replace(QStringLiteral("&&"), QStringLiteral("&")); }

QString Label(int id, std::initializer_list<CatalogArg> args) {
  return ToQ(FormatCatalog(GetCatalogText(id), args)).replace(QStringLiteral("&&"), QStringLiteral("&"));
}

QString DialogText(std::string_view catalogText) {
  QString text = ToQ(catalogText);
  text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
  text.replace(QStringLiteral("&&"), QStringLiteral("&"));
  return text;
}

QString DialogText(int id) { return DialogText(GetCatalogText(id)); }

QString DialogText(int id, std::initializer_list<CatalogArg> args) {
  return DialogText(FormatCatalog(GetCatalogText(id), args));
}

QString AccessibleText(const QString &caption) {
  QString result;
  result.reserve(caption.size());
  for (qsizetype i = 0; i < caption.size(); ++i) {
    // A single & is a mnemonic marker and is dropped; && yields one literal &. Example: "Save &As
    // &&Close" gives "Save As &Close".
    if (caption[i] == QLatin1Char('&')) {
      if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&')) {
        result += QLatin1Char('&');
        ++i;
      }
      continue;
    }
    result += caption[i];
  }
  return result.trimmed();
}

QString ScreenTip(int hintMode, const QString &caption, const QString &description, const QKeySequence &shortcut) {
  QString title = AccessibleText(caption);
  if (!shortcut.isEmpty() && !title.isEmpty())
    title = Label(msg::TitleWithShortcut, {FromQ(title), FromQ(shortcut.toString(QKeySequence::NativeText))});
  // The tip is rich text, so title and description are HTML-escaped. Mode 0 with no description
  // and mode 1 give the plain title; any other mode gives no tip.
  if (hintMode == 0 && !description.isEmpty())
    return QStringLiteral("<b>%1</b><br>%2").arg(title.toHtmlEscaped(), description.toHtmlEscaped());
  if (hintMode == 0 || hintMode == 1) return title;
  return {};
}

}  // namespace skimbolt::gui
