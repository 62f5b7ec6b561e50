// The export wizard on its real widgets for each export that uses it: the
// pages, titles and buttons of the one- and two-page forms, the lists with
// and without group headers and their row images, the Next and Previous
// path, the keyboard (Enter, Escape) and the accessible names.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <vector>

#include "catalog/MessageCatalog.h"
#include "dialogs/ExportWizard.h"
#include "GuiTestEnvironment.h"
#include "language/GuiText.h"
#include "ModalScript.h"

using namespace skimbolt;
using namespace skimbolt::gui;
using skimbolt::guitest::Click;
using skimbolt::guitest::TModalScript;

namespace {

TExportWizardInputs Inputs(bool grouped) {
  TExportWizardInputs inputs;
  inputs.Templates = {{"Comma-separated", true}, {"HTML table", true}, {"Mine", false}};
  inputs.GroupedViews = grouped;
  return inputs;
}

// The rows of a list that stand for a report or a template (not headers).
std::vector<QTreeWidgetItem *> Rows(QTreeWidget *list) {
  std::vector<QTreeWidgetItem *> rows;
  for (QTreeWidgetItemIterator it(list); *it; ++it)
    if ((*it)->data(0, Qt::UserRole).isValid()) rows.push_back(*it);
  return rows;
}

QPushButton *Button(QWidget &wizard, const char *name) {
  return wizard.findChild<QPushButton *>(QString::fromLatin1(name));
}

void PressKey(QWidget *target, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
}

struct TExport {
  const char *Name;
  bool ReportPage, FormatPage;
  int Title, Finish;  // catalog ids
  int Reports;        // rows offered on the report page (0: no report page)
};
const TExport kExports[] = {
    {"IM template export", true, true, 801, 8, 3},
    {"IM workbook export", true, false, 801, 1, 5},
    {"site template export", false, true, 800, 1, 0},
};

class ExportWizardFlows : public ::testing::Test {
 protected:
  void SetUp() override { SetCurrentLanguage(kEnglish); }
};

TEST_F(ExportWizardFlows, EachExportShowsItsPagesListsAndGroups) {
  for (const TExport &e : kExports) {
    for (bool grouped : {false, true}) {
      SCOPED_TRACE(std::string(e.Name) + (grouped ? " grouped" : " plain"));
      TExportWizardDialog wizard(nullptr, e.ReportPage, e.FormatPage, Inputs(grouped));
      wizard.show();
      EXPECT_EQ(wizard.windowTitle(), Label(e.Title));
      EXPECT_EQ(Button(wizard, "FinishButton")->text(), Caption(e.Finish));
      EXPECT_FALSE(Button(wizard, "FinishButton")->isEnabled());
      const bool both = e.ReportPage && e.FormatPage;
      EXPECT_EQ(Button(wizard, "NextButton")->isVisible(), both);
      EXPECT_EQ(Button(wizard, "PreviousButton")->isVisible(), both);
      // The page shown first and its header.
      QTreeWidget *first = e.ReportPage ? wizard.ReportList() : wizard.FormatList();
      EXPECT_TRUE(first->isVisible());
      EXPECT_TRUE(wizard.findChild<QLabel *>(QStringLiteral("WizardHeaderTitle"))->text() ==
                  Label(e.ReportPage ? 802 : 804));
      EXPECT_FALSE(wizard.findChild<QLabel *>(QStringLiteral("WizardHeaderImage"))->pixmap().isNull());
      if (e.ReportPage) {
        const auto reports = Rows(wizard.ReportList());
        ASSERT_EQ(static_cast<int>(reports.size()), e.Reports);
        EXPECT_EQ(reports[0]->text(0), Label(812));
      }
      EXPECT_EQ(Rows(wizard.FormatList()).size(), 3u);
      // Group headers only when grouped; each row under the group of its
      // image; every row has its image.
      for (QTreeWidget *list : {wizard.ReportList(), wizard.FormatList()}) {
        int headers = 0;
        for (int top = 0; top < list->topLevelItemCount(); ++top)
          if (!list->topLevelItem(top)->data(0, Qt::UserRole).isValid() && !list->topLevelItem(top)->isHidden()) ++headers;
        for (QTreeWidgetItem *row : Rows(list)) {
          EXPECT_FALSE(row->icon(0).isNull());
          EXPECT_EQ(row->parent() != nullptr, grouped);
        }
        if (!grouped) {
          EXPECT_EQ(headers, 0);
        }
      }
      if (grouped) {
        // The user template sits under "Custom models", the built-in ones under "Default models".
        const auto formats = Rows(wizard.FormatList());
        EXPECT_EQ(formats[0]->parent()->text(0), Label(822));
        EXPECT_EQ(formats[2]->parent()->text(0), Label(823));
        if (e.ReportPage) {
          EXPECT_EQ(Rows(wizard.ReportList())[1]->parent()->text(0), Label(820));
        }
      }
      // Every control has a name for screen readers.
      for (QWidget *w : wizard.findChildren<QWidget *>())
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy() && w->window() == &wizard) {
          EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
        }
    }
  }
}

TEST_F(ExportWizardFlows, TwoPagesByNextAndPreviousThenEnterFinishes) {
  TModalScript script;
  script.Then([](QWidget &d) {
    auto &wizard = static_cast<TExportWizardDialog &>(d);
    QPushButton *next = Button(d, "NextButton"), *previous = Button(d, "PreviousButton");
    QPushButton *finish = Button(d, "FinishButton");
    EXPECT_FALSE(next->isEnabled());
    EXPECT_FALSE(previous->isEnabled());
    // Enter does nothing while nothing can finish.
    PressKey(wizard.ReportList(), Qt::Key_Return);
    EXPECT_TRUE(d.isVisible());
    wizard.ReportList()->setCurrentItem(Rows(wizard.ReportList())[2]);
    EXPECT_TRUE(next->isEnabled());
    EXPECT_FALSE(finish->isEnabled());
    next->click();
    EXPECT_TRUE(wizard.FormatList()->isVisible());
    EXPECT_TRUE(previous->isEnabled());
    EXPECT_FALSE(next->isEnabled());
    // Back and forth keeps the report chosen.
    previous->click();
    EXPECT_TRUE(wizard.ReportList()->isVisible());
    EXPECT_EQ(wizard.ReportList()->currentItem(), Rows(wizard.ReportList())[2]);
    next->click();
    wizard.FormatList()->setCurrentItem(Rows(wizard.FormatList())[2]);
    EXPECT_TRUE(finish->isEnabled());
    PressKey(wizard.FormatList(), Qt::Key_Return);
  });
  int report = 9, format = 9;
  EXPECT_TRUE(RunExportWizard(nullptr, true, true, report, format, Inputs(true)));
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(report, 2);
  EXPECT_EQ(format, 2);
}

TEST_F(ExportWizardFlows, EscapeOrCancelAnswersNothing) {
  for (bool escape : {true, false}) {
    SCOPED_TRACE(escape);
    TModalScript script;
    script.Then([escape](QWidget &d) {
      auto &wizard = static_cast<TExportWizardDialog &>(d);
      wizard.ReportList()->setCurrentItem(Rows(wizard.ReportList())[4]);
      EXPECT_TRUE(Button(d, "FinishButton")->isEnabled());
      if (escape)
        PressKey(wizard.ReportList(), Qt::Key_Escape);
      else
        Click(d, "CancelButton");
    });
    int report = 9, format = 9;
    EXPECT_FALSE(RunExportWizard(nullptr, true, false, report, format, Inputs(false)));
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(report, 9);  // untouched
    EXPECT_EQ(format, 9);
  }
}

}  // namespace
