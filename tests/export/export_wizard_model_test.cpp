/*
 * Drives TExportWizardModel through its pages without a window. The first constructor flag shows
 * the report page and the second the format page; in the tests here, true and false give the
 * report page alone, false and true the format page alone, and true and true both pages in turn.
 * Selecting a row enables Next or Finish. A double click moves on from the report page when a
 * format page follows, and finishes on the last page once a row is chosen. The choices are read
 * back through ReportIndex and TemplateIndex, which are -1 for a page that was not shown.
 */
#include <gtest/gtest.h>

#include "export/ExportWizardModel.h"

using namespace skimbolt;

namespace {

// The second field decides each format row's image: 0 for CSV, which is true, and 1 for "Mine",
// which is false.
const std::vector<TWizardTemplate> kTemplates = {{"CSV", true}, {"HTML", true}, {"Mine", false}};

}  // namespace

// The report page lists five rows when it stands alone and three when a format page follows.
TEST(ExportWizardModel, ListsOfEachExport) {
  const TExportWizardModel workbook(true, false, kTemplates);
  ASSERT_EQ(workbook.ReportRows().size(), 5u);
  EXPECT_EQ(workbook.ReportRows()[3].TextId, 814);
  EXPECT_EQ(workbook.ReportRows()[4].Image, 2);
  const TExportWizardModel templates(true, true, kTemplates);
  EXPECT_EQ(templates.ReportRows().size(), 3u);
  ASSERT_EQ(templates.FormatRows().size(), 3u);
  EXPECT_EQ(templates.FormatRows()[2].Text, "Mine");
  EXPECT_EQ(templates.FormatRows()[2].Image, 1);
  EXPECT_EQ(templates.FormatRows()[0].Image, 0);
  EXPECT_EQ(templates.Buttons().TitleId, 801);
  EXPECT_EQ(templates.Buttons().FinishCaptionId, 8);
}

// The format page alone has no Previous or Next. Finish turns on only after a template is
// selected, and then a double click finishes.
TEST(ExportWizardModel, SiteTemplatesFinishOnOneSelection) {
  TExportWizardModel wizard(false, true, kTemplates);
  EXPECT_EQ(wizard.Page(), TWizardPage::Format);
  TWizardButtons buttons = wizard.Buttons();
  EXPECT_FALSE(buttons.PreviousVisible || buttons.NextVisible || buttons.Finish);
  EXPECT_EQ(buttons.TitleId, 800);
  EXPECT_EQ(buttons.FinishCaptionId, 1);
  EXPECT_FALSE(wizard.DoubleClick());  // nothing selected
  wizard.SelectTemplate(1);
  EXPECT_TRUE(wizard.Buttons().Finish);
  EXPECT_TRUE(wizard.DoubleClick());
  EXPECT_EQ(wizard.TemplateIndex(), 1);
  EXPECT_EQ(wizard.ReportIndex(), -1);
}

// With both pages, the first double click returns false and moves to the format page. The one
// after a template is chosen finishes.
TEST(ExportWizardModel, TwoPagesByDoubleClicks) {
  TExportWizardModel wizard(true, true, kTemplates);
  EXPECT_EQ(wizard.Page(), TWizardPage::Report);
  EXPECT_FALSE(wizard.Buttons().Next);
  EXPECT_FALSE(wizard.Next());
  wizard.SelectReport(2);
  EXPECT_TRUE(wizard.Buttons().Next);
  EXPECT_FALSE(wizard.Buttons().Finish);
  EXPECT_FALSE(wizard.DoubleClick());  // moves on instead of finishing
  EXPECT_EQ(wizard.Page(), TWizardPage::Format);
  EXPECT_TRUE(wizard.Buttons().Previous);
  EXPECT_FALSE(wizard.Buttons().Next);
  EXPECT_EQ(wizard.Buttons().HeaderTitleId, 804);
  EXPECT_FALSE(wizard.Finished());
  wizard.SelectTemplate(0);
  EXPECT_TRUE(wizard.DoubleClick());
  EXPECT_EQ(wizard.ReportIndex(), 2);
  EXPECT_EQ(wizard.TemplateIndex(), 0);
}

// Finish fails until a report is selected. With no format page, the template index stays -1.
TEST(ExportWizardModel, WorkbookReportPageAlone) {
  TExportWizardModel wizard(true, false, kTemplates);
  EXPECT_FALSE(wizard.Finish());
  wizard.SelectReport(4);
  EXPECT_FALSE(wizard.Buttons().Next);
  EXPECT_TRUE(wizard.Finish());
  EXPECT_EQ(wizard.ReportIndex(), 4);
  EXPECT_EQ(wizard.TemplateIndex(), -1);
}
