#pragma once
// What the export wizard shows and answers, without the widgets: the report
// and format lists with their images and groups, the page rules, double-click
// and the two indices it answers. It exports nothing itself. Main thread only.

#include <string>
#include <vector>

#include "catalog/MessageIds.h"

namespace skimbolt {

enum class TWizardPage : int { Report = 0, Format = 1 };

struct TWizardRow {
  int TextId = 0;     // catalog text (report rows); 0 when `Text` is the text
  std::string Text;   // a template's display name
  int Image = 0;      // also the row's group
};

// The state of the wizard's buttons and header after the page rules.
struct TWizardButtons {
  bool PreviousVisible = false;  // Previous and Next: only with both pages
  bool NextVisible = false;
  bool Previous = false;
  bool Next = false;
  bool Finish = false;
  int FinishCaptionId = msg::OK;                        // "Terminate" with both pages, else "OK"
  int TitleId = msg::ExportFormatWizard;                // 801 with the report page, else 800
  int HeaderTitleId = msg::ReportType;                  // 802 report, 804 format
  int HeaderDescriptionId = msg::ChooseTypeReportWant;  // 803 report, 805 format
  int ListLabelId = msg::AvailableReportTemplates;      // 807 report, 806 format
};

struct TWizardTemplate {
  std::string DisplayName;  // in the interface language
  bool BuiltIn = true;
};

// A wizard list with no row chosen.
inline constexpr int kNoChoice = -1;

class TExportWizardModel {
 public:
  TExportWizardModel(bool useReportPage, bool useFormatPage, const std::vector<TWizardTemplate> &templates);

  const std::vector<TWizardRow> &ReportRows() const { return reports_; }
  const std::vector<TWizardRow> &FormatRows() const { return formats_; }
  // Group captions (catalog ids) of each list, by image index.
  static std::vector<int> ReportGroupIds() {
    return {msg::SimplifiedTemplates, msg::StandardTemplates, msg::MultidimensionalTemplates};
  }
  static std::vector<int> FormatGroupIds() { return {msg::DefaultModels, msg::CustomModels}; }

  TWizardPage Page() const { return page_; }
  void SelectReport(int row);  // -1: none
  void SelectTemplate(int row);
  int SelectedReport() const { return report_; }
  int SelectedTemplate() const { return template_; }

  TWizardButtons Buttons() const;
  bool Next();
  bool Previous();
  // A double-click on the current page's list: true when the wizard finished.
  bool DoubleClick();
  // The finishing button: true (the wizard ends with OK) when it is enabled.
  bool Finish();

  bool Finished() const { return finished_; }
  // The rows chosen, kNoChoice before the wizard finished or for a page it did not show.
  int ReportIndex() const { return finished_ ? report_ : kNoChoice; }
  int TemplateIndex() const { return finished_ ? template_ : kNoChoice; }

 private:
  const bool useReport_;
  const bool useFormat_;
  std::vector<TWizardRow> reports_;
  std::vector<TWizardRow> formats_;
  TWizardPage page_;
  int report_ = kNoChoice;
  int template_ = kNoChoice;
  bool finished_ = false;
};

}  // namespace skimbolt
