#pragma once
// Catalog texts as Qt strings. Captions of buttons, actions and menus keep
// the catalog's "&&" (Qt shows one "&"); plain labels, titles and dialog
// texts turn it into "&"; task-dialog texts turn the two characters "\n"
// into line breaks. Main thread (the catalog's current language).

#include <QKeySequence>
#include <QString>

#include <initializer_list>
#include <string>
#include <string_view>

#include "catalog/CatalogFormat.h"

namespace skimbolt::gui {

// Every text of the engine is UTF-8: catalog texts, file names, what the
// walkers read from pages and what the user typed. A byte that is not
// well-formed UTF-8 (a page that lied about its charset) shows as U+FFFD.
QString ToQ(std::string_view text);
std::string FromQ(const QString &text);

// For widgets that read "&" as a mnemonic marker (buttons, actions, menus).
QString Caption(int id);
// For widgets that show text as is (labels, titles, list cells, tool tips).
QString Label(int id);
QString Label(int id, std::initializer_list<CatalogArg> args);
// A task-dialog text: "\n" marks become line breaks, "&&" becomes "&".
QString DialogText(std::string_view catalogText);
QString DialogText(int id);
QString DialogText(int id, std::initializer_list<CatalogArg> args);
// A caption without its mnemonic markers, for accessible names.
QString AccessibleText(const QString &caption);
// The screen tip of a command under the option "HintMode": 0 the caption in
// bold over the description (the caption alone without one), 1 the caption
// alone, any other value none. `caption` may hold mnemonic markers. A
// command with a shortcut names it after its caption: "Execute (Ctrl+E)".
QString ScreenTip(int hintMode, const QString &caption, const QString &description,
                  const QKeySequence &shortcut = {});

}  // namespace skimbolt::gui
