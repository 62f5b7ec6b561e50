#include "language/InterfaceLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QTranslator>

#include "catalog/MessageCatalog.h"
#include "catalog/MessageIds.h"
#include "language/GuiText.h"

namespace skimbolt::gui {

namespace {

// Texts of Qt's own windows that its translations leave out, given in the
// catalog's words; every other text is left to Qt's translation.
class TQtGapTranslator final : public QTranslator {
 public:
  using QTranslator::QTranslator;
  bool isEmpty() const override { return false; }
  QString translate(const char *context, const char *source, const char *, int) const override {
    struct TGap {
      const char *Context;
      const char *Source;
      int Id;
    };
    static constexpr TGap kGaps[] = {
        {"QAbstractFileIconProvider", "Folder", msg::Folder},
        {"QAbstractFileIconProvider", "Drive", msg::Drive},
        {"QAbstractFileIconProvider", "Shortcut", msg::Shortcut},
        {"QAbstractFileIconProvider", "Unknown", msg::UnknownFileIcon},
    };
    if (!context || !source) return {};
    for (const TGap &gap : kGaps)
      if (qstrcmp(context, gap.Context) == 0 && qstrcmp(source, gap.Source) == 0) return Label(gap.Id);
    return {};
  }
};

// The language Qt was last made to follow; -1 before the first time.
int followedLanguage = -1;
bool qtTranslated = true;
QString translationsFolder;

struct TQtLanguage {
  QLocale::Language Language;
  QLocale::Country Country;  // when the system's locale is of another language
  const char *Translation;   // Qt's translation file, null for Qt's own English
};

TQtLanguage QtLanguage(int language) {
  if (language == kFrench) return {QLocale::French, QLocale::France, "qtbase_fr"};
  return {QLocale::English, QLocale::UnitedStates, nullptr};
}

// Qt's translator and the one for its gaps, owned by the application and
// kept for the program's life.
QTranslator *QtTranslator() {
  static QTranslator *translator = new QTranslator(QCoreApplication::instance());
  return translator;
}
QTranslator *QtGapTranslator() {
  static QTranslator *translator = new TQtGapTranslator(QCoreApplication::instance());
  return translator;
}

void FollowLanguage(int language) {
  const TQtLanguage qt = QtLanguage(language);
  QLocale::setDefault(LanguageLocale(language));
  if (!QCoreApplication::instance()) {
    qtTranslated = qt.Translation == nullptr;
    followedLanguage = language;
    return;
  }
  QTranslator *translator = QtTranslator();
  QCoreApplication::removeTranslator(QtGapTranslator());
  QCoreApplication::removeTranslator(translator);
  qtTranslated = true;
  if (qt.Translation) {
    // A system without Qt's translations keeps Qt's English texts.
    const QString folder = translationsFolder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : translationsFolder;
    qtTranslated = translator->load(QString::fromLatin1(qt.Translation), folder);
    if (qtTranslated) {
      QCoreApplication::installTranslator(translator);
      // Installed last, asked first.
      QCoreApplication::installTranslator(QtGapTranslator());
    }
  }
  followedLanguage = language;
}

}  // namespace

QLocale LanguageLocale(int language) {
  const TQtLanguage qt = QtLanguage(language);
  const QLocale system = QLocale::system();
  if (system.language() == qt.Language) return system;
  return QLocale(qt.Language, qt.Country);
}

bool SetInterfaceLanguage(int language) {
  if (!SetCurrentLanguage(language)) return false;
  FollowCatalogLanguage();
  return true;
}

void FollowCatalogLanguage() {
  const int language = CurrentLanguage();
  if (language != followedLanguage) FollowLanguage(language);
}

bool QtTextsTranslated() { return qtTranslated; }

void SetQtTranslationsFolder(const QString &folder) { translationsFolder = folder; }

QString FormatCount(long long value) { return QLocale().toString(value); }

QString LocalizedFigureText(const QString &text) {
  // Two figures set against each other ("12 / 30") are rewritten one by one.
  static const QString kPair = QStringLiteral(" / ");
  if (text.contains(kPair)) {
    QStringList parts = text.split(kPair);
    for (QString &part : parts) part = LocalizedFigureText(part);
    return parts.join(kPair);
  }
  static const QRegularExpression figure(QStringLiteral("^(-?)(\\d{1,18})(?:\\.(\\d+))?( ?)(%|[^\\d\\s.,%-][^\\d]*)?$"));
  const QRegularExpressionMatch match = figure.match(text);
  if (!match.hasMatch()) return text;
  const QLocale locale;
  QString out = match.captured(1).isEmpty() ? QString() : locale.negativeSign();
  out += locale.toString(match.captured(2).toLongLong());
  if (match.hasCaptured(3)) out += locale.decimalPoint() + match.captured(3);
  const QString unit = match.captured(5);
  if (unit.isEmpty()) return out + match.captured(4);
  // French sets a unit or the percent sign apart from its figure by a
  // no-break space, whether the engine wrote one ("35 ms") or none ("5ms");
  // English keeps the figure and its unit as the engine wrote them.
  if (locale.language() == QLocale::French) out += QChar(0x00A0);
  else if (unit != QLatin1String("%")) out += match.captured(4);
  return out + (unit == QLatin1String("%") ? locale.percent() : unit);
}

QString LocalizedCountsInText(const QString &text) {
  // A run of digits with neither a word character nor a joining sign
  // (":/-_@") on either side, nor a decimal point or comma between digits;
  // a full stop or a comma that ends a sentence does not join.
  static const QRegularExpression count(
      QStringLiteral("(?<![\\w:/\\-@])(?<!\\d[.,])\\d{1,18}(?![\\w:/\\-@])(?![.,]\\d)"),
      QRegularExpression::UseUnicodePropertiesOption);
  QString out;
  qsizetype last = 0;
  for (QRegularExpressionMatchIterator it = count.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    out += text.mid(last, match.capturedStart() - last);
    out += FormatCount(match.captured().toLongLong());
    last = match.capturedEnd();
  }
  return out + text.mid(last);
}

}  // namespace skimbolt::gui
