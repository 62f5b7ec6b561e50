// The colour scheme is the whole program's: the options dialog, the export
// wizard, the rule manager, the rule editor and the task dialogs take the
// scheme's colours, those already open follow a change of scheme, and those
// opened afterwards start in it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QTreeWidget>

#include <memory>
#include <vector>

#include "adapters/GuiEngine.h"
#include "analysis/rules/ManagedRegEx.h"
#include "catalog/MessageCatalog.h"
#include "config/OptionEnvironment.h"
#include "config/Options.h"
#include "dialogs/ExportWizard.h"
#include "dialogs/OptionsDialog.h"
#include "dialogs/RuleEditor.h"
#include "dialogs/RuleManager.h"
#include "dialogs/TaskDialog.h"
#include "GuiTestEnvironment.h"
#include "ModalScript.h"
#include "widgets/ColorScheme.h"
#include "window/ActionTable.h"
#include "window/MainWindow.h"

using namespace skimbolt;
using namespace skimbolt::gui;
using skimbolt::guitest::Click;
using skimbolt::guitest::TModalScript;

namespace {

constexpr TColorScheme kSchemes[] = {TColorScheme::Blue, TColorScheme::Silver, TColorScheme::Black};

TManagedRegEx OneRule() {
  TManagedRegEx list;
  TRuleRow row;
  row.RE = "(?i)a+";
  row.NAE = "first";
  row.NAF = "premier";
  row.AT = "U";
  row.EN = "1";
  list.AddRow(row);
  return list;
}

// The windows of the program other than the main window, each built as the
// program builds it.
struct TWindows {
  std::unique_ptr<TOptions> options = TOptions::CreateDefaults();
  TManagedRegEx list = OneRule();
  std::unique_ptr<TOptionsDialog> optionsDialog;
  std::unique_ptr<TExportWizardDialog> wizard;
  std::unique_ptr<TRuleManagerDialog> manager;
  std::unique_ptr<TRuleEditorDialog> editor;
  std::unique_ptr<TTaskDialog> task;

  TWindows() {
    TOptionsDialogModel model(TProcessorMasks{}, true, TOptionsDialogModel::TypeEntries(nullptr));
    optionsDialog = std::make_unique<TOptionsDialog>(nullptr, *options, std::move(model), TOptionsDialogHooks{});
    TExportWizardInputs inputs;
    inputs.Templates = {{"HTML", true}};
    wizard = std::make_unique<TExportWizardDialog>(nullptr, true, true, inputs);
    manager = std::make_unique<TRuleManagerDialog>(nullptr, list, *options, QStringLiteral("&Rules"));
    editor = std::make_unique<TRuleEditorDialog>(nullptr, list, 0, kEnglish);
    task = std::make_unique<TTaskDialog>(nullptr);
    task->SetInstruction(QStringLiteral("instruction"));
  }
  std::vector<QWidget *> All() const {
    return {optionsDialog.get(), wizard.get(), manager.get(), editor.get(), task.get()};
  }
};

// The colour of the point `at` of the widget as it paints.
QColor PaintedAt(QWidget *widget, QPoint at) {
  widget->ensurePolished();
  return widget->grab().toImage().pixelColor(at);
}

class ColorSchemeTest : public ::testing::Test {
 protected:
  void SetUp() override { SetCurrentLanguage(kEnglish); }
  void TearDown() override {
    qApp->setStyleSheet(QString());
    QApplication::setPalette(QPalette());
  }
};

TEST_F(ColorSchemeTest, EveryWindowFollowsTheSchemeWhileOpenAndWhenOpenedLater) {
  TWindows open;
  for (QWidget *w : open.All()) w->show();
  for (TColorScheme scheme : kSchemes) {
    SCOPED_TRACE(static_cast<int>(scheme));
    ApplyProgramScheme(scheme);
    EXPECT_EQ(ProgramScheme(), scheme);
    const TSchemeColours colours = SchemeColours(scheme);
    TWindows later;
    for (const TWindows *windows : {&open, &later}) {
      for (QWidget *w : windows->All()) {
        SCOPED_TRACE(w->objectName().toStdString());
        // (The rule manager's window has its own colour, checked as painted below.)
        if (w != windows->manager.get()) {
          EXPECT_EQ(w->palette().color(QPalette::Window), colours.Window);
        }
        EXPECT_EQ(w->palette().color(QPalette::WindowText), colours.Text);
        EXPECT_EQ(w->palette().color(QPalette::Highlight), colours.Highlight);
      }
      // The task dialog's body is drawn in the scheme's base colour.
      auto *body = windows->task->findChild<QWidget *>(QStringLiteral("TaskBody"));
      ASSERT_NE(body, nullptr);
      EXPECT_EQ(PaintedAt(body, {2, 2}), colours.Base);
      // The rule manager's window has its own colour in each scheme.
      EXPECT_EQ(PaintedAt(windows->manager.get(), {1, windows->manager->height() - 2}), colours.RuleWindow);
      // The options dialog's navigation bar takes the pager's colour.
      auto *nav = windows->optionsDialog->findChild<QTreeWidget *>(QStringLiteral("OptionsNavigation"));
      ASSERT_NE(nav, nullptr);
      EXPECT_EQ(PaintedAt(nav->viewport(), {nav->viewport()->width() / 2, nav->viewport()->height() - 4}),
                colours.PagerTab);
    }
  }
}

TEST_F(ColorSchemeTest, ASchemeAppliedInTheOptionsDialogRecoloursTheDialogAtOnce) {
  QTemporaryDir folder;
  TGuiEngine engine(folder.path().toStdString());
  engine.Options().SetParameter("Language", std::int32_t{0});
  engine.Options().SetParameter("ColorScheme", std::int32_t{0});
  TMainWindow window(engine, true);
  window.show();
  EXPECT_EQ(window.palette().color(QPalette::Window), SchemeColours(TColorScheme::Blue).Window);
  TModalScript script;
  QColor whileOpen, windowWhileOpen;
  script.Then([&](QWidget &d) {
    EXPECT_EQ(d.palette().color(QPalette::Window), SchemeColours(TColorScheme::Blue).Window);
    d.findChild<QComboBox *>(QStringLiteral("ColorScheme"))->setCurrentIndex(2);
    Click(d, "ApplyButton");  // the dialog stays open
    whileOpen = d.palette().color(QPalette::Window);
    windowWhileOpen = window.palette().color(QPalette::Window);
    Click(d, "OkButton");
  });
  window.Action(TAction::Option)->trigger();
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(engine.Options().GetInt("ColorScheme"), 2);
  EXPECT_EQ(ProgramScheme(), TColorScheme::Black);
  EXPECT_EQ(whileOpen, SchemeColours(TColorScheme::Black).Window);
  EXPECT_EQ(windowWhileOpen, SchemeColours(TColorScheme::Black).Window);
}

TEST_F(ColorSchemeTest, TheThreeSchemesAreDistinctAndUnknownValuesReadAsBlue) {
  // Each scheme differs from the others in the colours a window shows.
  for (std::size_t a = 0; a < std::size(kSchemes); ++a)
    for (std::size_t b = a + 1; b < std::size(kSchemes); ++b) {
      const TSchemeColours x = SchemeColours(kSchemes[a]), y = SchemeColours(kSchemes[b]);
      EXPECT_NE(x.Window, y.Window);
      EXPECT_NE(x.RuleWindow, y.RuleWindow);
      EXPECT_NE(SchemeStyleSheet(kSchemes[a]), SchemeStyleSheet(kSchemes[b]));
    }
  // The rule manager's window colours.
  EXPECT_EQ(SchemeColours(TColorScheme::Blue).RuleWindow, QColor(0xbf, 0xdb, 0xff));
  EXPECT_EQ(SchemeColours(TColorScheme::Silver).RuleWindow, QColor(0xd0, 0xd4, 0xdd));
  EXPECT_EQ(SchemeColours(TColorScheme::Black).RuleWindow, QColor(0x53, 0x53, 0x53));
  for (int value : {-1, 3, 99}) EXPECT_EQ(SchemeFromOption(value), TColorScheme::Blue) << value;
  EXPECT_EQ(SchemeFromOption(1), TColorScheme::Silver);
  EXPECT_EQ(SchemeFromOption(2), TColorScheme::Black);
  // Text stays readable: the text colour is far from the window colour.
  for (TColorScheme scheme : kSchemes) {
    const TSchemeColours c = SchemeColours(scheme);
    EXPECT_GT(std::abs(c.Text.lightness() - c.Window.lightness()), 100) << static_cast<int>(scheme);
    EXPECT_GT(std::abs(c.Text.lightness() - c.Base.lightness()), 100) << static_cast<int>(scheme);
  }
}

}  // namespace
