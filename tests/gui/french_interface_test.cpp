// The desktop program in French shows no English text where a French one
// exists: every text of the main window (labels, buttons, actions, tabs,
// view headers and cells, status bar, tool tips) and Qt's own dialogs are
// walked, at start in French and after a live switch from English; dates
// and figures follow the interface language.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTreeView>
#include <QFile>
#include <QTreeWidget>

#include <set>
#include <string>
#include <vector>

#include "catalog/MessageCatalog.h"
#include "config/Options.h"
#include "crawl/SiteList.h"
#include "crawl/SiteWalkerCapabilities.h"
#include "dialogs/SiteDialog.h"
#include "GuiTestEnvironment.h"
#include "language/DateText.h"
#include "language/GuiText.h"
#include "language/InterfaceLanguage.h"
#include "MainWindowFixture.h"
#include "ModalScript.h"
#include "models/SiteTableModel.h"
#include "widgets/Ribbon.h"
#include "window/ActionTable.h"
#include "window/BusyWork.h"

using namespace skimbolt;
using namespace skimbolt::gui;

namespace {

// A text as the user reads it: without mnemonic markers and markup, trimmed;
// a rich text gives one piece per line.
std::vector<QString> ReadPieces(const QString &text) {
  QString plain = text;
  plain.replace(QRegularExpression(QStringLiteral("<[^>]*>")), QStringLiteral("\n"));
  plain.replace(QStringLiteral("&lt;"), QStringLiteral("<")).replace(QStringLiteral("&gt;"), QStringLiteral(">"));
  plain.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
  std::vector<QString> pieces;
  for (QString piece : plain.split(QLatin1Char('\n'))) {
    piece.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    piece.remove(QLatin1Char('&'));
    piece.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    piece = piece.trimmed();
    if (!piece.isEmpty()) pieces.push_back(piece);
  }
  return pieces;
}

// The English texts that must not show in French: every catalog text whose
// French twin differs (and that no French text of the catalog reads), and
// Qt's own English texts of its standard buttons and file dialog.
std::set<QString> EnglishOnlyTexts() {
  std::set<QString> english, french;
  for (const auto &[key, entry] : LoadedCatalog().entries) {
    if (entry.language != kEnglish) continue;
    const std::string en = GetCatalogText(entry.id, kEnglish), fr = GetCatalogText(entry.id, kFrench);
    for (const QString &piece : ReadPieces(ToQ(fr))) french.insert(piece);
    if (en == fr) continue;
    for (const QString &piece : ReadPieces(ToQ(en))) english.insert(piece);
  }
  for (const char *qt : {"Cancel", "&Open", "&Save", "&Yes", "&No", "Yes to &All", "N&o to All", "Close", "Apply",
                         "Help", "Save All", "Discard", "Restore Defaults", "Reset", "Abort", "Retry", "Ignore",
                         "Look in:", "File &name:", "Files of type:", "File", "Folder", "Directory:",
                         "Back", "Forward", "Parent Directory", "Create New Folder", "List View", "Detail View",
                         "Name", "Size", "Type", "Date Modified", "Kind", "All Files (*)", "My Computer",
                         "&Undo", "&Redo", "Cu&t", "&Copy", "&Paste", "Delete", "Select All", "Show Details...",
                         "Hide Details..."}) {
    for (const QString &piece : ReadPieces(QString::fromLatin1(qt))) english.insert(piece);
  }
  for (const QString &f : french) english.erase(f);
  return english;
}

void AddTexts(std::vector<QString> &texts, const QString &text, const QString &where) {
  for (const QString &piece : ReadPieces(text)) texts.push_back(where + QStringLiteral(": ") + piece);
}

// Every text that `root` and its children show, each as "where: text";
// with `hiddenToo`, the pages not shown yet as well.
std::vector<QString> VisibleTexts(QWidget &root, bool hiddenToo = false) {
  std::vector<QString> texts;
  QList<QWidget *> widgets = root.findChildren<QWidget *>();
  widgets.prepend(&root);
  for (QWidget *w : widgets) {
    if (!hiddenToo && !w->isVisibleTo(&root) && w != &root) continue;
    const QString where = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
    if (w->isWindow()) AddTexts(texts, w->windowTitle(), where);
    AddTexts(texts, w->toolTip(), where);
    if (auto *l = qobject_cast<QLabel *>(w)) AddTexts(texts, l->text(), where);
    if (auto *b = qobject_cast<QAbstractButton *>(w)) AddTexts(texts, b->text(), where);
    if (auto *g = qobject_cast<QGroupBox *>(w)) AddTexts(texts, g->title(), where);
    if (auto *e = qobject_cast<QLineEdit *>(w)) AddTexts(texts, e->placeholderText(), where);
    if (auto *c = qobject_cast<QComboBox *>(w))
      for (int i = 0; i < c->count(); ++i) AddTexts(texts, c->itemText(i), where);
    if (auto *t = qobject_cast<QTabBar *>(w))
      for (int i = 0; i < t->count(); ++i) {
        AddTexts(texts, t->tabText(i), where);
        AddTexts(texts, t->tabToolTip(i), where);
      }
    if (auto *v = qobject_cast<QAbstractItemView *>(w); v && v->model() && !qobject_cast<QHeaderView *>(w)) {
      QAbstractItemModel *model = v->model();
      for (int c = 0; c < model->columnCount(); ++c)
        AddTexts(texts, model->headerData(c, Qt::Horizontal).toString(), where + QStringLiteral(" header"));
      // The cells of the top rows and of their first children.
      std::vector<QModelIndex> parents{QModelIndex()};
      for (int r = 0; r < model->rowCount(); ++r) parents.push_back(model->index(r, 0));
      for (const QModelIndex &parent : parents)
        for (int r = 0; r < model->rowCount(parent); ++r)
          for (int c = 0; c < model->columnCount(parent); ++c)
            AddTexts(texts, model->index(r, c, parent).data().toString(), where + QStringLiteral(" cell"));
    }
  }
  // Menus and their commands show once opened.
  for (QMenu *m : root.findChildren<QMenu *>()) AddTexts(texts, m->title(), QStringLiteral("QMenu ") + m->objectName());
  for (QAction *a : root.findChildren<QAction *>()) {
    const QString where = QStringLiteral("QAction ") + a->objectName();
    AddTexts(texts, a->text(), where);
    AddTexts(texts, a->toolTip(), where);
    AddTexts(texts, a->statusTip(), where);
  }
  return texts;
}

// The texts of `root` that read as English where French exists.
std::vector<std::string> EnglishLeft(QWidget &root, bool hiddenToo = false) {
  static const std::set<QString> english = EnglishOnlyTexts();
  std::vector<std::string> found;
  for (const QString &text : VisibleTexts(root, hiddenToo)) {
    const QString shown = text.mid(text.indexOf(QStringLiteral(": ")) + 2);
    if (english.count(shown)) found.push_back(text.toStdString());
  }
  return found;
}

std::string Joined(const std::vector<std::string> &texts) {
  std::string out;
  for (const std::string &t : texts) out += "\n  " + t;
  return out;
}

bool QtFrenchInstalled() {
  return QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_fr.qm"));
}

// Qt's dialogs with standard buttons: a message box and a button box, and a
// file dialog of Qt's own (the one the program opens). Top-level windows,
// walked apart from the main window.
struct TQtButtons {
  TQtButtons()
      : message(QMessageBox::Question, QStringLiteral("-"), QStringLiteral("-"),
                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel | QMessageBox::Save | QMessageBox::Open),
        buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply | QDialogButtonBox::Help |
                QDialogButtonBox::Close) {
    message.setDetailedText(QStringLiteral("-"));
    message.show();
    buttons.show();
  }
  QMessageBox message;
  QDialogButtonBox buttons;
};

struct TQtFileDialog {
  // Shown on a folder holding a folder and a file, listed once loaded.
  TQtFileDialog() {
    QDir(place.path()).mkdir(QStringLiteral("sub"));
    QFile file(place.filePath(QStringLiteral("notes.txt")));
    file.open(QIODevice::WriteOnly);
    files.setOption(QFileDialog::DontUseNativeDialog, true);
    files.setDirectory(place.path());
    files.show();
    auto *list = files.findChild<QTreeView *>(QStringLiteral("treeView"));
    EXPECT_TRUE(list && skimbolt::guitest::WaitFor([list] { return list->model()->rowCount(list->rootIndex()) == 2; }));
  }
  QTemporaryDir place;
  QFileDialog files;
};

std::vector<std::string> EnglishLeft(std::initializer_list<QWidget *> windows) {
  std::vector<std::string> all;
  for (QWidget *w : windows)
    for (std::string &t : EnglishLeft(*w)) all.push_back(std::move(t));
  return all;
}

class FrenchInterfaceTest : public skimbolt::guitest::TMainWindowFixture {
 protected:
  void Configure(TOptions &options) override { options.SetParameter("Language", std::int32_t{language}); }

  // The window as the program starts it in `startLanguage`.
  void OpenWindowIn(int startLanguage) {
    window.reset();
    engine.reset();
    language = startLanguage;
    OpenWindow();
  }

  // A site that ended its walk, with figures big enough to be grouped.
  void AddFinishedSite() {
    ASSERT_TRUE(window->AddSiteQuietly(QStringLiteral("http://127.0.0.30:1/")));
    TSiteItem &item = engine->Sites().Item(0);
    item.LinksFound = 12345;
    item.MinResponseTime = 5;
    item.SetState(ssTerminated);
  }

  int language = kEnglish;
};

TEST_F(FrenchInterfaceTest, StartedInFrenchShowsNoEnglish) {
  OpenWindowIn(kFrench);
  AddFinishedSite();
  window->RefreshAll();
  EXPECT_EQ(Joined(EnglishLeft(*window)), "");
  if (!QtFrenchInstalled()) GTEST_SKIP() << "Qt's French translation is not installed";
  EXPECT_TRUE(QtTextsTranslated());
  TQtButtons buttons;
  TQtFileDialog files;
  EXPECT_EQ(Joined(EnglishLeft({&buttons.message, &buttons.buttons, &files.files})), "");
  EXPECT_EQ(buttons.message.button(QMessageBox::Yes)->text().remove(QLatin1Char('&')), QStringLiteral("Oui"));
}

TEST_F(FrenchInterfaceTest, LiveSwitchToFrenchRelabelsEverything) {
  AddFinishedSite();
  // A site that did not answer, its row written as a walker's report writes
  // it: the state, then the failure's words.
  ASSERT_TRUE(window->AddSiteQuietly(QStringLiteral("http://127.0.0.31:1/")));
  TSiteItem &refused = engine->Sites().Item(1);
  constexpr int kRefusedWords = 8406;
  refused.State = ssNoResponse;
  refused.StatusDetail = " (" + GetCatalogText(kRefusedWords) + ")";
  refused.StatusDetailId = kRefusedWords;
  refused.RewriteRow("-");
  const auto refusedCell = [this] {
    return window->SiteReportView()->model()->index(1, TSiteTableModel::kStateColumn).data().toString();
  };
  EXPECT_TRUE(refusedCell().endsWith(ToQ(" (" + GetCatalogText(kRefusedWords, kEnglish) + ")"))) << refusedCell().toStdString();
  // A long operation in progress keeps its state text across the switch.
  window->SetLongWork(TBusyWork::OpeningSession);
  window->RefreshAll();
  const bool qtFrench = QtFrenchInstalled();
  TQtButtons buttons;
  EXPECT_EQ(buttons.message.button(QMessageBox::Cancel)->text(), QStringLiteral("Cancel"));
  EXPECT_EQ(window->SiteReportView()->model()->index(0, TSiteTableModel::kStateColumn).data().toString(),
            ToQ(GetCatalogText(1002, kEnglish)));

  window->SetLanguage(kFrench);
  QApplication::processEvents();
  EXPECT_EQ(Joined(EnglishLeft(*window)), "");
  EXPECT_EQ(window->SiteReportView()->model()->index(0, TSiteTableModel::kStateColumn).data().toString(),
            ToQ(GetCatalogText(1002, kFrench)));
  EXPECT_TRUE(refusedCell().endsWith(ToQ(" (" + GetCatalogText(kRefusedWords, kFrench) + ")"))) << refusedCell().toStdString();
  EXPECT_EQ(window->StateField()->text(), Label(607));
  // The state the operation covered comes back in French too.
  window->SetLongWork(TBusyWork::None);
  EXPECT_EQ(window->StateField()->text(), Label(3202));
  if (!qtFrench) GTEST_SKIP() << "Qt's French translation is not installed";
  // Qt's buttons open before the switch are relabelled; a file dialog (modal,
  // so never open across a switch) opens in French.
  TQtFileDialog files;
  EXPECT_EQ(Joined(EnglishLeft({&buttons.message, &buttons.buttons, &files.files})), "");

  // And back: Qt's texts are English again.
  window->SetLanguage(kEnglish);
  QApplication::processEvents();
  EXPECT_EQ(buttons.message.button(QMessageBox::Cancel)->text(), QStringLiteral("Cancel"));
  EXPECT_EQ(QDialogButtonBox(QDialogButtonBox::Cancel).button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));
}

TEST_F(FrenchInterfaceTest, FrenchChosenInTheOptionsDialogReachesQtAndTheSiteRows) {
  AddFinishedSite();
  skimbolt::guitest::TModalScript script;
  script.Then([](QWidget &d) {
    d.findChild<QComboBox *>(QStringLiteral("Language"))->setCurrentIndex(kFrench);
    skimbolt::guitest::Click(d, "OkButton");
  });
  window->ShowOptions(0);
  QApplication::processEvents();
  ASSERT_EQ(CurrentLanguage(), kFrench);
  EXPECT_EQ(Joined(EnglishLeft(*window)), "");
  EXPECT_EQ(window->SiteReportView()->model()->index(0, TSiteTableModel::kStateColumn).data().toString(),
            ToQ(GetCatalogText(1002, kFrench)));
  EXPECT_EQ(QLocale().language(), QLocale::French);
  EXPECT_EQ(QtTextsTranslated(), QtFrenchInstalled());
}

TEST_F(FrenchInterfaceTest, DialogsInFrenchShowNoEnglish) {
  OpenWindowIn(kFrench);
  // The options dialog, every page of it, and the site dialog.
  skimbolt::guitest::TModalScript script;
  std::string optionsLeft = "not shown";
  script.Then([&optionsLeft](QWidget &d) {
    optionsLeft = Joined(EnglishLeft(d, true));
    skimbolt::guitest::Click(d, "CancelButton");
  });
  window->ShowOptions(0);
  EXPECT_EQ(optionsLeft, "");
  // The windows of the commands: rule manager, export wizard, about box,
  // version history; each walked whole, then closed.
  ASSERT_TRUE(window->AddSiteQuietly(QStringLiteral("http://127.0.0.30:1/")));
  window->RefreshAll();
  for (const TAction command : {TAction::RBlackList, TAction::ExportSiteAsHTF, TAction::About, TAction::WhatsNew}) {
    skimbolt::guitest::TModalScript commandScript;
    std::string left = "not shown";
    commandScript.Then([&left](QWidget &d) {
      left = Joined(EnglishLeft(d, true));
      if (auto *dialog = qobject_cast<QDialog *>(&d)) dialog->reject();
    });
    window->Action(command)->trigger();
    EXPECT_TRUE(skimbolt::guitest::WaitFor([&left] { return left != "not shown"; }, std::chrono::seconds(10)))
        << static_cast<int>(command);
    EXPECT_EQ(left, "") << static_cast<int>(command);
  }
  auto caps = CreateCapabilities(engine->Options());
  TSiteDialog site(window.get(), *caps, QStringLiteral("http://127.0.0.5/"), TSiteDialogMode::Add, engine->Options(), true,
                   Caption(3011));
  site.show();
  EXPECT_EQ(Joined(EnglishLeft(site, true)), "");
}

TEST_F(FrenchInterfaceTest, DatesAndFiguresFollowTheLanguage) {
  AddFinishedSite();
  const QDateTime when(QDate(2026, 12, 13), QTime(21, 5, 9));
  const QModelIndex links = window->SiteReportView()->model()->index(0, 2);
  const QModelIndex fastest = window->SiteReportView()->model()->index(0, 5);
  struct TCase {
    int language;
    const char *month;
    const char *links;
    const char *fastest;
  };
  for (const TCase &c : {TCase{kEnglish, "December", "12,345", "5ms"},
                         TCase{kFrench, "décembre", "12\u202F345", "5\u00A0ms"}}) {
    window->SetLanguage(c.language);
    EXPECT_EQ(QLocale().language(), c.language == kFrench ? QLocale::French : QLocale::English);
    if (LanguageLocale(c.language).language() != QLocale::system().language()) {
      EXPECT_TRUE(CompleteDateText(when, 2).contains(QString::fromUtf8(c.month))) << CompleteDateText(when, 2).toStdString();
      EXPECT_EQ(links.data().toString(), QString::fromUtf8(c.links));
    }
    EXPECT_EQ(links.data().toString(), QLocale().toString(12345));
    // The response time's unit follows the language too, whatever the system's locale.
    EXPECT_EQ(fastest.data().toString(), QString::fromUtf8(c.fastest));
  }
}

TEST_F(FrenchInterfaceTest, WithoutQtsTranslationQtStaysEnglishAndTheRestIsFrench) {
  QTemporaryDir empty;
  SetQtTranslationsFolder(empty.path());
  window->SetLanguage(kFrench);
  SetQtTranslationsFolder(QString());
  QApplication::processEvents();
  EXPECT_FALSE(QtTextsTranslated());
  EXPECT_EQ(QLocale().language(), QLocale::French);
  EXPECT_EQ(window->Ribbon()->Tabs()->tabText(0), ToQ(GetCatalogText(3149, kFrench)));
  EXPECT_EQ(QDialogButtonBox(QDialogButtonBox::Cancel).button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));
  // Found again at the next switch.
  window->SetLanguage(kEnglish);
  window->SetLanguage(kFrench);
  EXPECT_EQ(QtTextsTranslated(), QtFrenchInstalled());
  if (QtFrenchInstalled()) {
    EXPECT_EQ(QDialogButtonBox(QDialogButtonBox::Cancel).button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Annuler"));
  }
}

TEST(LocalizedFigureText, RewritesEngineFiguresOnly) {
  struct TCase {
    const char *engine;
    const char *english;
    const char *french;
  };
  const TCase cases[] = {
      {"1234567", "1,234,567", "1\u202F234\u202F567"},
      {"-42", "-42", "-42"},
      {"12.50%", "12.50%", "12,50\u00A0%"},
      // A unit stands behind a no-break space in French, with or without the
      // engine's space; English keeps what the engine wrote.
      {"5ms", "5ms", "5\u00A0ms"},
      {"35 ms", "35 ms", "35\u00A0ms"},
      {"1234 ms", "1,234 ms", "1\u202F234\u00A0ms"},
      {"1536 MB", "1,536 MB", "1\u202F536\u00A0MB"},
      {"12 / 3000", "12 / 3,000", "12 / 3\u202F000"},
      // Not figures: left as they are.
      {"-", "-", "-"},
      {"?", "?", "?"},
      {"http://127.0.0.1/1234", "http://127.0.0.1/1234", "http://127.0.0.1/1234"},
      {"1.2.3", "1.2.3", "1.2.3"},
  };
  const QLocale before;
  for (const TCase &c : cases) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(LocalizedFigureText(QString::fromUtf8(c.engine)), QString::fromUtf8(c.english)) << c.engine;
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    EXPECT_EQ(LocalizedFigureText(QString::fromUtf8(c.engine)), QString::fromUtf8(c.french)) << c.engine;
  }
  QLocale::setDefault(before);
}

TEST(LocalizedCountsInText, GroupsTheCountsOfASentenceOnly) {
  struct TCase {
    const char *engine;
    const char *french;
  };
  const TCase cases[] = {
      {"Skimbolt a parcouru 12345 sites et 1000 pages.\\n\\nLe nombre est de 20000.",
       "Skimbolt a parcouru 12\u202F345 sites et 1\u202F000 pages.\\n\\nLe nombre est de 20\u202F000."},
      {"999 pages, 1000000 IMs", "999 pages, 1\u202F000\u202F000 IMs"},
      // Addresses, versions, times, decimals and words keep their digits.
      {"http://127.0.0.1:8080/page12345 version 1.2345 at 10:3000 x12345 12345b 3.14159 12,5000",
       "http://127.0.0.1:8080/page12345 version 1.2345 at 10:3000 x12345 12345b 3.14159 12,5000"},
  };
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
  for (const TCase &c : cases)
    EXPECT_EQ(LocalizedCountsInText(QString::fromUtf8(c.engine)), QString::fromUtf8(c.french)) << c.engine;
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(LocalizedCountsInText(QStringLiteral("12345 sites.")), QStringLiteral("12,345 sites."));
  QLocale::setDefault(before);
}

}  // namespace
