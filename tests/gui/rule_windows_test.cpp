// The rule manager and the rule editor as a user meets them: the view
// styles, the keyboard (shortcuts, Enter, Escape, tab order), accessible
// names in both languages, the links handed to the desktop's opener, the
// field access of each rule kind, the copied sites of the session kept
// safe while an editor uses the clipboard, and a rule made in the manager
// and the editor that changes what the next walk of the loopback web
// collects.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "adapters/GuiEngine.h"
#include "analysis/im/ImResults.h"
#include "analysis/rules/ManagedRegEx.h"
#include "analysis/rules/RuleLists.h"
#include "catalog/MakerPages.h"
#include "catalog/MessageCatalog.h"
#include "config/Options.h"
#include "crawl/CrawlDriver.h"
#include "crawl/SiteList.h"
#include "dialogs/RuleEditor.h"
#include "dialogs/RuleManager.h"
#include "engine/Engine.h"
#include "GuiTestEnvironment.h"
#include "language/GuiText.h"
#include "LoopbackWeb.h"
#include "MainWindowFixture.h"
#include "ModalScript.h"
#include "models/RuleTableModel.h"
#include "platform/UrlOpener.h"
#include "window/ActionTable.h"
#include "window/MainWindow.h"

using namespace skimbolt;
using namespace skimbolt::gui;
using namespace std::chrono_literals;
using skimbolt::guitest::Click;
using skimbolt::guitest::TModalScript;
using skimbolt::guitest::TRecordingUrlOpener;
using skimbolt::guitest::WaitFor;

namespace {

TRuleRow Rule(const char *re, const char *name, const char *kind, const char *enabled) {
  TRuleRow row;
  row.RE = re;
  row.NAE = name;
  row.NAF = std::string("fr ") + name;
  row.COE = "description";
  row.COF = "description fr";
  row.AT = kind;
  row.EN = enabled;
  row.AU = "Ann Author";
  row.ML = "ann@example.org";
  row.WB = "<a href=\"https://www.example.org/rules\">www.example.org</a>";
  return row;
}

// Two system rules, then a user rule, a generic rule and a community rule.
TManagedRegEx MixedRules() {
  TManagedRegEx list;
  list.AddRow(Rule("a+", "first", "S", "1"));
  list.AddRow(Rule("b+", "second", "S", "1"));
  list.AddRow(Rule("c+", "third", "U", "1"));
  list.AddRow(Rule("d+", "fourth", "G", "1"));
  list.AddRow(Rule("e+", "fifth", "C", "0"));
  return list;
}

// The tool button showing `action`.
QToolButton *ButtonOf(QWidget &window, const QAction *action) {
  for (QToolButton *b : window.findChildren<QToolButton *>())
    if (b->defaultAction() == action) return b;
  return nullptr;
}

void Activate(QWidget &window) {
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

class RuleWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCurrentLanguage(kEnglish);
    options = TOptions::CreateDefaults();
    options->SetParameter("AlertOnRuleDeletion", false);
    list = MixedRules();
  }
  void TearDown() override { SetCurrentLanguage(kEnglish); }
  std::unique_ptr<TRuleManagerDialog> Manager() {
    TRuleWindowServices services;
    services.Opener = &opener;
    return std::make_unique<TRuleManagerDialog>(nullptr, list, *options, QStringLiteral("&IM inclusion"), services);
  }
  TRuleWindowServices Services() {
    TRuleWindowServices services;
    services.Opener = &opener;
    return services;
  }

  std::unique_ptr<TOptions> options;
  TManagedRegEx list;
  TRecordingUrlOpener opener;
};

// The four styles show the same rows and the same selection; the style
// buttons show which one is on; the next showing opens with the last style.
TEST_F(RuleWindowTest, ViewStylesShareRowsAndSelectionAndAreKeptForTheRun) {
  struct TCase {
    const char *button;
    TRuleViewStyle style;
    bool report;
    QListView::ViewMode mode;
    int iconSize;
  };
  const TCase cases[] = {
      {"ViewStyleIcon", TRuleViewStyle::Icon, false, QListView::IconMode, 32},
      {"ViewStyleSmallIcon", TRuleViewStyle::SmallIcon, false, QListView::IconMode, 16},
      {"ViewStyleList", TRuleViewStyle::List, false, QListView::ListMode, 16},
      {"ViewStyleReport", TRuleViewStyle::Report, true, QListView::ListMode, 0},
  };
  auto manager = Manager();
  manager->show();
  manager->Select(2);
  for (const TCase &c : cases) {
    QAction *button = manager->findChild<QAction *>(QString::fromLatin1(c.button));
    ASSERT_NE(button, nullptr) << c.button;
    ASSERT_NE(ButtonOf(*manager, button), nullptr) << c.button;
    ButtonOf(*manager, button)->click();
    EXPECT_EQ(manager->ViewStyle(), c.style) << c.button;
    EXPECT_TRUE(button->isChecked()) << c.button;
    QAbstractItemView *view = manager->CurrentView();
    EXPECT_TRUE(view->isVisible()) << c.button;
    EXPECT_EQ(view == manager->ReportView(), c.report) << c.button;
    if (!c.report) {
      EXPECT_EQ(manager->IconView()->viewMode(), c.mode) << c.button;
      EXPECT_EQ(manager->IconView()->iconSize().width(), c.iconSize) << c.button;
      EXPECT_EQ(manager->IconView()->movement(), QListView::Static) << c.button;  // rows keep the list order
    }
    // The same rows, the same selection, the same commands.
    EXPECT_EQ(view->model()->rowCount(), 5);
    ASSERT_TRUE(manager->Selected().has_value());
    EXPECT_EQ(*manager->Selected(), 2u) << c.button;
    EXPECT_TRUE(view->selectionModel()->isRowSelected(2, {})) << c.button;
    EXPECT_TRUE(manager->Command("DeleteRule")->isEnabled());
  }
  // A selection made in an icon style is the manager's selection.
  manager->findChild<QAction *>(QStringLiteral("ViewStyleList"))->trigger();
  manager->IconView()->setCurrentIndex(manager->Rows()->index(4, 0));
  EXPECT_EQ(*manager->Selected(), 4u);
  EXPECT_FALSE(manager->Command("DownRule")->isEnabled());  // the last rule
  EXPECT_EQ(manager->IconView()->model()->index(4, 0).data(Qt::DisplayRole).toString().toStdString(), "fifth");
  manager.reset();
  // The next showing opens with the style chosen last.
  auto again = Manager();
  EXPECT_EQ(again->ViewStyle(), TRuleViewStyle::List);
  EXPECT_TRUE(again->findChild<QAction *>(QStringLiteral("ViewStyleList"))->isChecked());
  again->SetViewStyle(TRuleViewStyle::Report);
}

// The rows: name and description of the interface language, the expression
// on one line, the image of the kind or of a disabled rule. A rule made in
// English has no French name: its French row has an empty caption.
TEST_F(RuleWindowTest, RowsFollowTheLanguageAndTheRuleState) {
  TRuleRow multiline = list.Row(2);
  multiline.RE = "c\r\n+\t1";
  list.SetRow(2, multiline);
  {
    auto manager = Manager();
    TRuleTableModel &rows = *manager->Rows();
    EXPECT_EQ(rows.index(2, 0).data().toString().toStdString(), "third");
    EXPECT_EQ(rows.index(2, 1).data().toString().toStdString(), "c+1");
    EXPECT_EQ(rows.index(2, 2).data().toString().toStdString(), "description");
    EXPECT_EQ(rows.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), Label(302));
    const TRuleImage images[] = {TRuleImage::System, TRuleImage::System, TRuleImage::User, TRuleImage::Generic,
                                 TRuleImage::Disabled};
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(rows.index(i, 0).data(TRuleTableModel::kImageRole).toInt(), static_cast<int>(images[i])) << i;
    // The toggle switches the image with the flag.
    manager->Select(2);
    manager->ToggleRule();
    EXPECT_EQ(rows.index(2, 0).data(TRuleTableModel::kImageRole).toInt(), static_cast<int>(TRuleImage::Disabled));
    EXPECT_FALSE(manager->Command("ActivateRule")->isChecked());
    EXPECT_EQ(manager->Command("ActivateRule")->text(), Caption(313));
    manager->ToggleRule();
    EXPECT_TRUE(manager->Command("ActivateRule")->isChecked());
    EXPECT_EQ(manager->Command("ActivateRule")->text(), Caption(321));
    // A new rule made in English, its editor cancelled.
    TModalScript cancel;
    cancel.Then([](QWidget &d) { Click(d, "CancelButton"); });
    manager->NewRule();
    ASSERT_TRUE(cancel.Done());
  }
  SetCurrentLanguage(kFrench);
  auto french = Manager();
  TRuleTableModel &rows = *french->Rows();
  ASSERT_EQ(rows.rowCount(), 6);
  EXPECT_EQ(rows.index(2, 0).data().toString().toStdString(), "fr third");
  EXPECT_EQ(rows.index(2, 2).data().toString().toStdString(), "description fr");
  EXPECT_TRUE(rows.index(5, 0).data().toString().isEmpty());
  EXPECT_EQ(rows.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString().toStdString(), GetCatalogText(301, kFrench));
}

// The commands' screen tips follow "HintMode": caption and description,
// caption alone, none; the toggle's tip follows the selected rule.
TEST_F(RuleWindowTest, ScreenTipsFollowHintMode) {
  struct TCase {
    int mode;
    QString newRule;
    QString toggleOnEnabledRule;
  };
  const QString add = AccessibleText(Caption(307)), enabled = AccessibleText(Caption(321));
  const TCase cases[] = {
      {0, QStringLiteral("<b>%1</b><br>%2").arg(add.toHtmlEscaped(), Label(317).toHtmlEscaped()),
       QStringLiteral("<b>%1</b><br>%2").arg(enabled.toHtmlEscaped(), Label(322).toHtmlEscaped())},
      {1, add, enabled},
      {2, QString(), QString()},
  };
  for (const TCase &c : cases) {
    options->SetParameter("HintMode", std::int32_t{c.mode});
    auto manager = Manager();
    manager->show();
    // The tip a pointer resting on the command's button shows.
    auto shown = [&](const char *command) {
      QToolTip::hideText();
      QToolButton *button = ButtonOf(*manager, manager->findChild<QAction *>(QString::fromLatin1(command)));
      EXPECT_NE(button, nullptr) << command;
      if (!button) return QString();
      QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
      QApplication::sendEvent(button, &help);
      return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(shown("NewRule"), c.newRule) << c.mode;
    manager->Select(2);
    EXPECT_EQ(shown("ActivateRule"), c.toggleOnEnabledRule) << c.mode;
    EXPECT_EQ(shown("ViewStyleList").isEmpty(), c.mode == 2) << c.mode;
    QToolTip::hideText();
  }
}

// Deleting asks while "AlertOnRuleDeletion" is on; its box silences the
// question only together with Yes.
TEST_F(RuleWindowTest, DeleteConfirmationAndItsBox) {
  struct TCase {
    bool alert, box;
    const char *answer;  // the button clicked; null: no question expected
    bool deleted, alertAfter;
  };
  const TCase cases[] = {
      {true, false, "TaskButton7", false, true},  // No keeps the rule
      {true, true, "TaskButton7", false, true},   // No with the box keeps asking
      {true, false, "TaskButton6", true, true},   // Yes deletes
      {true, true, "TaskButton6", true, false},   // Yes with the box: no more questions
      {false, false, nullptr, true, false},       // the alert off: at once
  };
  for (const TCase &c : cases) {
    list = MixedRules();
    options->SetParameter("AlertOnRuleDeletion", c.alert);
    auto manager = Manager();
    manager->Select(2);
    TModalScript script;
    if (c.answer) {
      script.Then([&c](QWidget &d) {
        EXPECT_EQ(d.objectName().toStdString(), "DeleteRuleConfirmDlg");
        EXPECT_EQ(d.findChild<QLabel *>(QStringLiteral("TaskInstruction"))->text(), DialogText(5056));
        auto *box = d.findChild<QCheckBox *>(QStringLiteral("TaskVerification"));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), Label(63));
        box->setChecked(c.box);
        Click(d, c.answer);
      });
    }
    manager->DeleteRule();
    EXPECT_TRUE(script.Done()) << c.alert << c.box;
    if (!c.answer) {
      EXPECT_TRUE(script.Seen().empty());
    }
    EXPECT_EQ(list.RowCount(), c.deleted ? 4u : 5u) << c.alert << c.box << c.answer;
    EXPECT_EQ(list.Row(2).NAE, c.deleted ? "fourth" : "third");
    EXPECT_EQ(manager->Rows()->rowCount(), static_cast<int>(list.RowCount()));
    EXPECT_EQ(options->GetBool("AlertOnRuleDeletion"), c.alertAfter) << c.alert << c.box << c.answer;
  }
}

// The shortcuts of the manager, Enter on a row and Escape.
TEST_F(RuleWindowTest, ManagerKeyboard) {
  auto manager = Manager();
  Activate(*manager);
  QAbstractItemView *view = manager->CurrentView();
  view->setFocus();
  manager->Select(3);  // the generic rule "fourth"
  struct TCase {
    QKeyCombination key;
    const char *editorAction;  // the editor opens and gets this button clicked; null: none opens
    std::size_t rows;
    std::size_t selected;
    const char *nameAtSelected;
  };
  const TCase cases[] = {
      {Qt::CTRL | Qt::Key_Q, nullptr, 5, 2, "fourth"},                   // up
      {Qt::CTRL | Qt::Key_W, nullptr, 5, 3, "fourth"},                   // down
      {Qt::CTRL | Qt::Key_D, "CancelButton", 6, 5, "Copy of fourth"},   // duplicate, then its editor
      {Qt::Key_Delete, nullptr, 5, 4, "fifth"},                          // delete, the alert off
      {Qt::Key_Insert, "CancelButton", 6, 5, "New rule"},                // new, then its editor
      {Qt::CTRL | Qt::Key_Insert, "CancelButton", 6, 5, "New rule"},     // modify
      {Qt::NoModifier | Qt::Key_Return, "CancelButton", 6, 5, "New rule"},  // Enter edits the row
  };
  for (const TCase &c : cases) {
    TModalScript editor;
    if (c.editorAction) {
      editor.Then([&c](QWidget &d) {
        EXPECT_EQ(d.objectName().toStdString(), "RegExEditor");
        Click(d, c.editorAction);
      });
    }
    // A closed editor hands the activation back to the manager (the window manager does so on a desktop).
    Activate(*manager);
    QTest::keyClick(view, c.key.key(), c.key.keyboardModifiers());
    EXPECT_TRUE(editor.Done()) << QKeySequence(c.key).toString().toStdString();
    if (!c.editorAction) {
      EXPECT_TRUE(editor.Seen().empty()) << QKeySequence(c.key).toString().toStdString();
    }
    EXPECT_EQ(list.RowCount(), c.rows) << QKeySequence(c.key).toString().toStdString();
    ASSERT_TRUE(manager->Selected().has_value());
    EXPECT_EQ(*manager->Selected(), c.selected) << QKeySequence(c.key).toString().toStdString();
    EXPECT_EQ(list.Row(*manager->Selected()).NAE, c.nameAtSelected) << QKeySequence(c.key).toString().toStdString();
  }
  // System rules: no key moves, deletes or switches them.
  manager->Select(1);
  for (QKeyCombination key : {Qt::CTRL | Qt::Key_Q, Qt::CTRL | Qt::Key_W, QKeyCombination(Qt::Key_Delete)})
    QTest::keyClick(view, key.key(), key.keyboardModifiers());
  EXPECT_EQ(list.Row(1).NAE, "second");
  EXPECT_EQ(list.RowCount(), 6u);
  // F1 opens the manager's guide, Escape closes the window.
  Activate(*manager);
  QTest::keyClick(view, Qt::Key_F1);
  ASSERT_EQ(opener.opened.size(), 1u);
  EXPECT_EQ(opener.opened[0], DecorateLink(GetCatalogText(3233), "RegExForm"));
  QTest::keyClick(view, Qt::Key_Escape);
  EXPECT_FALSE(manager->isVisible());
  EXPECT_EQ(manager->result(), QDialog::Rejected);
}

// Every control of both windows has an accessible name and no missing
// catalog text, in both languages; the tab order runs down the fields.
TEST_F(RuleWindowTest, AccessibleNamesAndTabOrder) {
  auto expectNamed = [](QWidget &window, int language) {
    for (QWidget *w : window.findChildren<QWidget *>()) {
      if (!w->isVisibleTo(&window) || w->objectName().startsWith(QStringLiteral("qt_"))) continue;
      const bool control = qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w) ||
                           qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QAbstractItemView *>(w) ||
                           qobject_cast<QTabWidget *>(w);
      if (!control || qobject_cast<QHeaderView *>(w)) continue;
      if (w->parentWidget() && w->parentWidget()->metaObject()->className() == QStringLiteral("QTabBar")) continue;
      EXPECT_FALSE(w->accessibleName().isEmpty())
          << language << " " << w->metaObject()->className() << " " << w->objectName().toStdString();
      EXPECT_FALSE(w->accessibleName().contains(QStringLiteral("##########"))) << w->objectName().toStdString();
      EXPECT_FALSE(w->accessibleName().contains(QLatin1Char('&'))) << w->accessibleName().toStdString();
    }
    for (QAction *a : window.findChildren<QAction *>())
      EXPECT_FALSE(a->text().contains(QStringLiteral("##########"))) << a->objectName().toStdString();
    EXPECT_FALSE(window.windowTitle().contains(QStringLiteral("##########")));
  };
  for (int language : {kEnglish, kFrench}) {
    SetCurrentLanguage(language);
    auto manager = Manager();
    manager->show();
    expectNamed(*manager, language);
    for (int i = 0; i < 4; ++i) {
      manager->SetViewStyle(static_cast<TRuleViewStyle>(i));
      expectNamed(*manager, language);
    }
    TRuleEditorDialog editor(nullptr, list, 2, language, Services());
    editor.show();
    expectNamed(editor, language);
    editor.findChild<QTabWidget *>()->setCurrentIndex(1);
    expectNamed(editor, language);
  }
  SetCurrentLanguage(kEnglish);

  // The editor's tab order: down the first page, each link button after its field.
  TRuleEditorDialog editor(nullptr, list, 2, kEnglish, Services());
  Activate(editor);
  const char *order[] = {"Edit1", "Memo1", "Edit2", "Edit3", "MailButton", "Edit4", "WebButton", "CheckBox1", "OkButton",
                         "CancelButton", "GuideButton"};
  editor.NameField()->setFocus();
  ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == editor.NameField(); }, 2s));
  for (std::size_t i = 1; i < std::size(order); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), order[i]) << "after " << order[i - 1];
  }
}

// The editor's keys: Enter is OK, Escape is Cancel, the memo's edit keys
// (Ctrl+Z, Ctrl+Y, Ctrl+X, Ctrl+V) and their tools.
TEST_F(RuleWindowTest, EditorKeyboard) {
  struct TCase {
    QKeyCombination key;
    QDialog::DialogCode result;
    const char *stored;
  };
  const TCase cases[] = {{QKeyCombination(Qt::Key_Return), QDialog::Accepted, "renamed"},
                         {QKeyCombination(Qt::Key_Enter), QDialog::Accepted, "renamed"},
                         {QKeyCombination(Qt::Key_Escape), QDialog::Rejected, "third"}};
  for (const TCase &c : cases) {
    TManagedRegEx rules = MixedRules();
    TRuleEditorDialog editor(nullptr, rules, 2, kEnglish, Services());
    Activate(editor);
    editor.NameField()->setFocus();
    editor.NameField()->selectAll();
    QTest::keyClicks(editor.NameField(), "renamed");
    QTest::keyClick(editor.NameField(), c.key.key(), c.key.keyboardModifiers());
    EXPECT_FALSE(editor.isVisible()) << QKeySequence(c.key).toString().toStdString();
    EXPECT_EQ(editor.result(), c.result) << QKeySequence(c.key).toString().toStdString();
    EXPECT_EQ(rules.Row(2).NAE, c.stored) << QKeySequence(c.key).toString().toStdString();
  }
  QApplication::clipboard()->clear();
  TRuleEditorDialog editor(nullptr, list, 2, kEnglish, Services());
  Activate(editor);
  editor.findChild<QTabWidget *>()->setCurrentIndex(1);
  TExpressionEdit *memo = editor.ExpressionEditor();
  memo->setFocus();
  memo->moveCursor(QTextCursor::End);
  QTest::keyClicks(memo, "x");
  EXPECT_EQ(memo->toPlainText().toStdString(), "c+x");
  QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(memo->toPlainText().toStdString(), "c+");
  QTest::keyClick(memo, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(memo->toPlainText().toStdString(), "c+x");
  memo->selectAll();
  QTest::keyClick(memo, Qt::Key_X, Qt::ControlModifier);
  EXPECT_TRUE(memo->toPlainText().isEmpty());
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "c+x");
  QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(memo->toPlainText().toStdString(), "c+xc+x");
  // Enter inside the memo is a line break, not OK.
  QTest::keyClick(memo, Qt::Key_Return);
  EXPECT_TRUE(editor.isVisible());
  EXPECT_EQ(memo->toPlainText().toStdString(), "c+xc+x\n");
}

// The expression's token classes and their styles.
TEST_F(RuleWindowTest, ExpressionHighlighting) {
  TRuleEditorDialog editor(nullptr, list, 2, kEnglish, Services());
  TExpressionEdit *memo = editor.ExpressionEditor();
  const QString text = QStringLiteral("(?i)a[0-9]{2}|b$ x+ #note");
  memo->setPlainText(text);
  editor.show();
  ASSERT_TRUE(WaitFor([&] { return !memo->document()->firstBlock().layout()->formats().isEmpty(); }, 2s));
  auto formatAt = [&](int position) {
    for (const QTextLayout::FormatRange &range : memo->document()->firstBlock().layout()->formats())
      if (position >= range.start && position < range.start + range.length) return range.format;
    return QTextCharFormat();
  };
  struct TCase {
    int position;
    const char *colour;  // null: no style
    bool bold, italic, underline;
  };
  const TCase cases[] = {
      {0, "#808080", true, true, false},    // "(?i)": a modifier group, styled as a comment
      {4, nullptr, false, false, false},    // a plain letter
      {5, "#3f5dff", false, false, false},  // "[0-9]": a character class, digits included
      {7, "#3f5dff", false, false, false},
      {10, "#7552bb", false, false, true},  // "{2}": an iterator
      {11, "#7552bb", false, false, true},
      {13, "#ffc176", true, false, false},  // "|"
      {15, "#bb22ee", true, false, false},  // "$"
      {16, "#15428b", true, false, false},  // a blank
      {18, "#7552bb", false, false, false},  // "+"
      {20, "#808080", true, true, false},   // "#" to the end of the line
      {24, "#808080", true, true, false},
  };
  for (const TCase &c : cases) {
    const QTextCharFormat f = formatAt(c.position);
    const QString at = text.mid(c.position, 1);
    if (!c.colour) {
      EXPECT_FALSE(f.hasProperty(QTextFormat::ForegroundBrush)) << at.toStdString();
      continue;
    }
    EXPECT_EQ(f.foreground().color().name().toStdString(), c.colour) << c.position << " " << at.toStdString();
    EXPECT_EQ(f.fontWeight() == QFont::Bold, c.bold) << c.position;
    EXPECT_EQ(f.fontItalic(), c.italic) << c.position;
    EXPECT_EQ(f.fontUnderline(), c.underline) << c.position;
  }
}

// The editor's links go to the desktop's opener: the syntax page (Help
// tool and F1), the manager's guide, the author's mail and web site.
TEST_F(RuleWindowTest, EditorLinksGoToTheDesktopOpener) {
  TRuleEditorDialog editor(nullptr, list, 2, kEnglish, Services());
  Activate(editor);
  editor.findChild<QAction *>(QStringLiteral("HelpTool"))->trigger();
  QTest::keyClick(editor.NameField(), Qt::Key_F1);
  Click(editor, "GuideButton");
  Click(editor, "MailButton");
  Click(editor, "WebButton");
  // A web field naming another kind of address opens nothing.
  editor.findChild<QLineEdit *>(QStringLiteral("Edit4"))->setText(QStringLiteral("javascript:alert(1)"));
  Click(editor, "WebButton");
  const std::string syntax = DecorateLink(GetCatalogText(3232), "RegExEditor");
  const std::vector<std::string> expected = {syntax, syntax, DecorateLink(GetCatalogText(3233), "RegExEditor"),
                                             "mailto:ann@example.org", "https://www.example.org/rules"};
  EXPECT_EQ(opener.opened, expected);
  // The link buttons follow their fields, whatever the kind.
  editor.findChild<QLineEdit *>(QStringLiteral("Edit3"))->clear();
  EXPECT_FALSE(editor.findChild<QToolButton *>(QStringLiteral("MailButton"))->isEnabled());
  TRuleEditorDialog system(nullptr, list, 0, kEnglish, Services());
  EXPECT_TRUE(system.findChild<QToolButton *>(QStringLiteral("WebButton"))->isEnabled());
  EXPECT_TRUE(system.findChild<QAction *>(QStringLiteral("HelpTool"))->isEnabled());
}

// What each kind lets the user change, through the widgets, and what OK
// writes back.
TEST_F(RuleWindowTest, FieldAccessByKindThroughTheWidgets) {
  struct TCase {
    std::size_t index;
    const char *kind;
    bool names, expression, author, box;
  };
  const TCase cases[] = {
      {2, "U", true, true, true, true},
      {4, "C", true, true, false, true},
      {3, "G", true, false, false, true},
      {0, "S", false, false, false, false},
      {1, "Z", false, false, false, false},  // an unknown letter reads as a system rule
  };
  for (const TCase &c : cases) {
    TManagedRegEx rules = MixedRules();
    TRuleRow row = rules.Row(c.index);
    row.AT = c.kind;
    rules.SetRow(c.index, row);
    const TRuleRow before = rules.Row(c.index);
    TRuleEditorDialog editor(nullptr, rules, c.index, kEnglish, Services());
    editor.show();
    auto *description = editor.findChild<QPlainTextEdit *>(QStringLiteral("Memo1"));
    auto *author = editor.findChild<QLineEdit *>(QStringLiteral("Edit2"));
    auto *box = editor.findChild<QCheckBox *>(QStringLiteral("CheckBox1"));
    EXPECT_EQ(!editor.NameField()->isReadOnly(), c.names) << c.kind;
    EXPECT_EQ(!description->isReadOnly(), c.names) << c.kind;
    EXPECT_EQ(!editor.ExpressionEditor()->isReadOnly(), c.expression) << c.kind;
    EXPECT_EQ(!author->isReadOnly(), c.author) << c.kind;
    EXPECT_EQ(box->isEnabled(), c.box) << c.kind;
    for (const char *tool : {"PasteTool", "CutTool", "CopyTool", "UndoTool", "RedoTool"})
      if (!c.expression) {
        EXPECT_FALSE(editor.findChild<QAction *>(QString::fromLatin1(tool))->isEnabled()) << tool;
      }
    // A user types into every field the kind offers.
    editor.NameField()->selectAll();
    QTest::keyClicks(editor.NameField(), "renamed");
    description->selectAll();
    QTest::keyClicks(description, "new text");
    author->selectAll();
    QTest::keyClicks(author, "Someone");
    editor.ExpressionEditor()->selectAll();
    QTest::keyClicks(editor.ExpressionEditor(), "z+");
    box->click();
    Click(editor, "OkButton");
    EXPECT_EQ(editor.result(), QDialog::Accepted) << c.kind;
    const TRuleRow after = rules.Row(c.index);
    EXPECT_EQ(after.NAE, c.names ? "renamed" : before.NAE) << c.kind;
    EXPECT_EQ(after.COE, c.names ? "new text" : before.COE) << c.kind;
    EXPECT_EQ(after.NAF, before.NAF) << c.kind;
    EXPECT_EQ(after.RE, c.expression ? "z+" : before.RE) << c.kind;
    EXPECT_EQ(after.AU, c.author ? "Someone" : before.AU) << c.kind;
    EXPECT_EQ(after.EN, c.box ? (before.EN == "1" ? "0" : "1") : before.EN) << c.kind;
    EXPECT_EQ(after.AT, before.AT) << c.kind;
    if (!c.names && !c.expression && !c.box) {
      EXPECT_EQ(after, before) << c.kind;
    }
  }
}

// The edit tools follow the memo; the description is one line once left;
// typing "(?" shows the modifier hint.
TEST_F(RuleWindowTest, EditToolsDescriptionLineAndModifierHint) {
  QApplication::clipboard()->clear();
  TRuleEditorDialog editor(nullptr, list, 2, kEnglish, Services());
  editor.show();
  auto tool = [&](const char *name) { return editor.findChild<QAction *>(QString::fromLatin1(name))->isEnabled(); };
  TExpressionEdit *memo = editor.ExpressionEditor();
  editor.findChild<QTabWidget *>()->setCurrentIndex(1);
  EXPECT_FALSE(tool("CutTool"));
  EXPECT_FALSE(tool("CopyTool"));
  EXPECT_FALSE(tool("PasteTool"));
  EXPECT_FALSE(tool("UndoTool"));
  memo->selectAll();
  EXPECT_TRUE(tool("CutTool"));
  EXPECT_TRUE(tool("CopyTool"));
  editor.findChild<QAction *>(QStringLiteral("CopyTool"))->trigger();
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "c+");
  EXPECT_TRUE(tool("PasteTool"));
  QTextCursor end = memo->textCursor();
  end.movePosition(QTextCursor::End);
  memo->setTextCursor(end);
  EXPECT_FALSE(tool("CopyTool"));
  QTest::keyClicks(memo, "(?");
  EXPECT_FALSE(editor.findChild<QLabel *>(QStringLiteral("ModifierHint"))->isHidden());
  QTest::keyClicks(memo, "i)");
  EXPECT_TRUE(editor.findChild<QLabel *>(QStringLiteral("ModifierHint"))->isHidden());
  EXPECT_TRUE(tool("UndoTool"));
  EXPECT_FALSE(memo->ModifiedLines().empty());
  editor.findChild<QAction *>(QStringLiteral("UndoTool"))->trigger();
  EXPECT_TRUE(tool("RedoTool"));

  auto *description = editor.findChild<QPlainTextEdit *>(QStringLiteral("Memo1"));
  description->setPlainText(QStringLiteral("one\ntwo\tthree"));
  EXPECT_EQ(editor.Model().Description(), "onetwothree");
  QFocusEvent out(QEvent::FocusOut);
  QApplication::sendEvent(description, &out);
  EXPECT_EQ(description->toPlainText().toStdString(), "onetwothree");
}

// ---- Inside the desktop program ----

class RuleWindowsInTheProgramTest : public guitest::TWalkingWindowFixture {
 protected:
  void Configure(TOptions &o) override {
    TWalkingWindowFixture::Configure(o);
    o.SetParameter("UpdateDescriptorURL", std::string());
  }
  // Walks `url` to its end; the identifiers collected by this walk.
  std::vector<std::string> Walk(const std::string &url) {
    const std::size_t before = engine->Ims().Count();
    EXPECT_TRUE(window->AddSiteQuietly(ToQ(url)));
    TModalScript report;
    report.Then([](QWidget &d) {
      EXPECT_EQ(d.objectName().toStdString(), "EndTaskDialog");
      Click(d, "TaskButton1");
    });
    EXPECT_TRUE(guitest::ExecuteToTheEnd(*window, *engine, report));
    std::vector<std::string> found;
    for (std::size_t i = before; i < engine->Ims().Count(); ++i) found.push_back(engine->Ims().Row(i).Identifier);
    std::sort(found.begin(), found.end());
    return found;
  }
  TManagedRegEx &ImInclusion() { return engine->Core().RuleLists().List(12); }
};

// A page with identifiers of two kinds: team accounts and a number.
void TeamPage(loopback::LoopbackSite &site) {
  site.SetPage("/", loopback::LoopbackPage::Html("<a href=\"skype:alice.team?chat\">a</a>"
                                                 "<a href=\"xmpp:bob.team@jabber.example.org\">b</a>"
                                                 "<a href=\"icq:123456\">c</a>"));
}

// Only identifiers that match the IM inclusion list are collected. The list
// is empty: nothing is. A rule added through the manager and its editor
// makes the next walk collect the team accounts, and the rule is in the
// settings the next start reads.
TEST_F(RuleWindowsInTheProgramTest, RuleAddedInTheManagerCollectsOnTheNextWalk) {
  loopback::LoopbackWeb web;
  for (int i = 0; i < 3; ++i) TeamPage(web.AddSite());
  engine->Options().SetParameter("FinderIMIEMode", std::int32_t{1});
  ASSERT_EQ(ImInclusion().RowCount(), 0u);
  EXPECT_TRUE(Walk(web.Site(0).Url("/")).empty());
  EXPECT_EQ(web.Site(0).GetCount("/"), 1u);  // the page was read, its identifiers refused

  TModalScript script;
  script.Then([](QWidget &d) {
    ASSERT_EQ(d.objectName().toStdString(), "RegExForm");
    QToolButton *add = ButtonOf(d, d.findChild<QAction *>(QStringLiteral("NewRule")));
    ASSERT_NE(add, nullptr);
    add->click();  // the editor opens on the new rule (next step)
    // Back in the manager: the rule's row, enabled.
    auto &manager = static_cast<TRuleManagerDialog &>(d);
    ASSERT_EQ(manager.Rows()->rowCount(), 1);
    EXPECT_EQ(manager.Rows()->index(0, 0).data().toString().toStdString(), "Team accounts");
    EXPECT_EQ(manager.Rows()->index(0, 0).data(TRuleTableModel::kImageRole).toInt(), static_cast<int>(TRuleImage::User));
    QTest::keyClick(&d, Qt::Key_Escape);
  });
  script.Then([](QWidget &d) {
    ASSERT_EQ(d.objectName().toStdString(), "RegExEditor");
    auto &editor = static_cast<TRuleEditorDialog &>(d);
    editor.NameField()->selectAll();
    QTest::keyClicks(editor.NameField(), "Team accounts");
    d.findChild<QTabWidget *>()->setCurrentIndex(1);
    editor.ExpressionEditor()->selectAll();
    QTest::keyClicks(editor.ExpressionEditor(), "(?i)\\.team($|@)");
    auto *box = d.findChild<QCheckBox *>(QStringLiteral("CheckBox1"));
    EXPECT_FALSE(box->isChecked());  // new rules start disabled
    box->click();
    Click(d, "OkButton");
  });
  ASSERT_TRUE(WaitFor([&] { return window->Action(TAction::RIMInclusion)->isEnabled(); }));
  window->Action(TAction::RIMInclusion)->trigger();
  ASSERT_TRUE(script.Done()) << script.Seen().size();
  ASSERT_EQ(ImInclusion().RowCount(), 1u);
  EXPECT_EQ(ImInclusion().Row(0).EN, "1");

  const std::vector<std::string> team = {"alice.team", "bob.team@jabber.example.org"};
  EXPECT_EQ(Walk(web.Site(1).Url("/")), team);

  // The next start reads the rule from the settings.
  CloseAsUser();
  OpenWindow();
  ASSERT_EQ(ImInclusion().RowCount(), 1u);
  EXPECT_EQ(ImInclusion().Row(0).NAE, "Team accounts");
  EXPECT_EQ(Walk(web.Site(2).Url("/")), team);
}

// Sites copied in the main window stay on the clipboard while an editor of
// the rule manager is open (nothing of them can be pasted into an
// expression) and come back when it closes, even after the editor used the
// clipboard itself; they paste as sites afterwards.
TEST_F(RuleWindowsInTheProgramTest, CopiedSitesSurviveTheRuleEditor) {
  ASSERT_TRUE(window->AddSiteQuietly(QStringLiteral("http://127.0.0.31:1/")));
  ASSERT_TRUE(window->AddSiteQuietly(QStringLiteral("http://127.0.0.32:1/")));
  window->SiteReportView()->selectAll();
  window->Action(TAction::CopySite)->trigger();
  const QString copied = QApplication::clipboard()->text();
  ASSERT_TRUE(copied.contains(QStringLiteral("127.0.0.32")));

  TModalScript script;
  script.Then([](QWidget &d) {
    ASSERT_EQ(d.objectName().toStdString(), "RegExForm");
    ButtonOf(d, d.findChild<QAction *>(QStringLiteral("NewRule")))->click();
    QTest::keyClick(&d, Qt::Key_Escape);
  });
  script.Then([](QWidget &d) {
    ASSERT_EQ(d.objectName().toStdString(), "RegExEditor");
    auto &editor = static_cast<TRuleEditorDialog &>(d);
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
    EXPECT_FALSE(d.findChild<QAction *>(QStringLiteral("PasteTool"))->isEnabled());
    const QString before = editor.ExpressionEditor()->toPlainText();
    QTest::keyClick(editor.ExpressionEditor(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(editor.ExpressionEditor()->toPlainText(), before);
    // The editor's own use of the clipboard.
    editor.ExpressionEditor()->selectAll();
    d.findChild<QAction *>(QStringLiteral("CopyTool"))->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), before);
    Click(d, "CancelButton");
  });
  window->Action(TAction::RIMInclusion)->trigger();
  ASSERT_TRUE(script.Done());
  EXPECT_EQ(QApplication::clipboard()->text(), copied);
  window->Action(TAction::PasteSite)->trigger();
  EXPECT_EQ(engine->Sites().Count(), 4u);
}

}  // namespace
