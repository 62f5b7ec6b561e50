/*
 * Models the export wizard's two pages without widgets. The constructor fills the report and
 * format lists, SelectReport and SelectTemplate record the chosen rows, and Buttons derives every
 * enabled flag and caption from the page and those choices. Next, Previous, DoubleClick and Finish
 * each consult Buttons before changing the page or finishing, so the button rules live in one
 * place.
 */
#include "export/ExportWizardModel.h"
#include "catalog/MessageIds.h"

namespace skimbolt {

// With the report page off, the format page is forced on. So (false, false) still shows the format
// page, and the wizard starts there.
TExportWizardModel::TExportWizardModel(bool useReportPage, bool useFormatPage,
                                       const std::vector<TWizardTemplate> &templates)
    : useReport_(useReportPage),
      useFormat_(useFormatPage || !useReportPage),
      page_(useReportPage ? TWizardPage::Report : TWizardPage::Format) {
  // The third value is the row's image and group: 0 simplified, 1 standard, 2 multidimensional,
  // matching ReportGroupIds.
  reports_ = {{msg::SimpleReportContainsOnly, {}, 0},
              {msg::CompleteReportCollectedIMs, {}, 1},
              {msg::ExtendedReportCollectedIMs, {}, 1}};
  // The segmented reports make one sheet per network: workbooks only.
  if (!useFormat_) {
    // The two segmented rows come only when the format page is off, at indices 3 and 4.
    reports_.push_back({msg::CompleteReportSegmentedTypes, {}, 2});
    reports_.push_back({msg::ExtendedReportSegmentedTypes, {}, 2});
  }
  // TextId stays 0 so Text is shown; image 0 puts built-ins under the default group and 1 puts
  // user templates under the custom group.
  for (const TWizardTemplate &entry : templates) formats_.push_back({0, entry.DisplayName, entry.BuiltIn ? 0 : 1});
}

void TExportWizardModel::SelectReport(int row) {
  // A row outside the list clears the choice: with five rows, row 5 or -2 gives kNoChoice.
  report_ = (row >= 0 && row < static_cast<int>(reports_.size())) ? row : kNoChoice;
}

void TExportWizardModel::SelectTemplate(int row) {
  template_ = (row >= 0 && row < static_cast<int>(formats_.size())) ? row : kNoChoice;
}

TWizardButtons TExportWizardModel::Buttons() const {
  TWizardButtons buttons;
  const bool both = useReport_ && useFormat_;
  buttons.PreviousVisible = buttons.NextVisible = both;
  buttons.FinishCaptionId = both ? msg::Terminate : msg::OK;
  buttons.TitleId = useReport_ ? msg::ReportWizard : msg::ExportFormatWizard;
  if (page_ == TWizardPage::Report) {
    buttons.Previous = false;
    buttons.Next = both && report_ >= 0;
  } else {
    buttons.HeaderTitleId = msg::FileFormat;
    buttons.HeaderDescriptionId = msg::ChooseFormatWhichSave;
    buttons.ListLabelId = msg::AvailableFormatModels;
    buttons.Next = false;
    buttons.Previous = useReport_;
  }
  // With both pages, finishing needs a report and a template; with one page, it needs only that
  // page's choice.
  if (both)
    buttons.Finish = report_ >= 0 && template_ >= 0;
  else
    buttons.Finish = useReport_ ? report_ >= 0 : template_ >= 0;
  return buttons;
}

bool TExportWizardModel::Next() {
  if (!Buttons().Next) return false;
  page_ = TWizardPage::Format;
  return true;
}

bool TExportWizardModel::Previous() {
  if (!Buttons().Previous) return false;
  page_ = TWizardPage::Report;
  return true;
}

bool TExportWizardModel::DoubleClick() {
  const int selected = page_ == TWizardPage::Report ? report_ : template_;
  if (selected < 0) return false;
  if (Buttons().Finish) return Finish();
  // Nothing finished: with both pages the double-click moves to the other page, and it reports
  // false either way.
  if (useReport_ && useFormat_) page_ = page_ == TWizardPage::Report ? TWizardPage::Format : TWizardPage::Report;
  return false;
}

bool TExportWizardModel::Finish() {
  if (!Buttons().Finish) return false;
  finished_ = true;
  return true;
}

}  // namespace skimbolt
