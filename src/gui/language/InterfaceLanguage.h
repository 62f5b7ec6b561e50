#pragma once
// The desktop program's interface language. The catalog holds the program's
// own texts; Qt brings its own (standard buttons, file dialogs, the edit
// menus of text fields) and formats dates and numbers after a locale. Both
// follow the catalog's language here: Qt's translation of the language is
// installed (when the system has it, else Qt stays in English without a
// word) and the language's locale becomes the default one. Main thread.

#include <QLocale>
#include <QString>

namespace skimbolt::gui {

// Sets the catalog's language and makes Qt follow it. A language the catalog
// does not know is refused (false), nothing changes.
bool SetInterfaceLanguage(int language);
// Makes Qt follow the catalog's current language, when something else (the
// options store) changed it. Does nothing when Qt already follows it.
void FollowCatalogLanguage();

// The locale of a catalog language: the system's own when it speaks that
// language (its country's conventions), else the language's main country.
QLocale LanguageLocale(int language);
// Whether Qt's own texts are translated for the current language (true for
// English, which is Qt's own).
bool QtTextsTranslated();
// Where Qt's translations are looked for at the next change of language;
// empty (the default) for Qt's own folder. For tests.
void SetQtTranslationsFolder(const QString &folder);

// Figures in the interface locale's conventions.
QString FormatCount(long long value);
// A figure as the engine writes it, in the C conventions (digits, an
// optional sign and decimal point, then an optional unit or "%" such as
// "1234", "12.50%", "5ms" or "35 ms"), rewritten in the interface locale's
// conventions: in French the unit or "%" stands behind a no-break space
// ("5 ms", "12,50 %"), in English as the engine wrote it. Any other text is
// returned as it is. For the interface only: logs and exports keep the
// engine's figures.
QString LocalizedFigureText(const QString &text);

// A sentence of the engine's with counts in it (the end-of-walk report):
// every whole number standing alone, as the engine writes it, is written in
// the interface locale's conventions ("12345 pages" gives "12 345 pages" in
// French); numbers inside words, addresses, versions or times are left.
QString LocalizedCountsInText(const QString &text);

}  // namespace skimbolt::gui
