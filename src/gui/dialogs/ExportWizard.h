#pragma once
// The export wizard: a report page and a format page over the wizard model,
// shown modally before an export asks for its file name. It answers the two
// indices and exports nothing itself. Main thread; modal.

#include <QDialog>
#include <QStyle>

#include <initializer_list>

#include <vector>

#include "export/ExportWizardModel.h"

class QLabel;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace skimbolt::gui {

// What the wizard shows besides its two page flags.
struct TExportWizardInputs {
  std::vector<TWizardTemplate> Templates;  // the format list, in list order
  bool GroupedViews = false;               // group headers in both lists
};

class TExportWizardDialog final : public QDialog {
  Q_OBJECT
 public:
  TExportWizardDialog(QWidget *parent, bool useReportPage, bool useFormatPage, const TExportWizardInputs &inputs);

  TExportWizardModel &Model() { return model_; }
  QTreeWidget *ReportList() const { return reports_; }
  QTreeWidget *FormatList() const { return formats_; }

 private:
  QTreeWidget *BuildList(const std::vector<TWizardRow> &rows, const std::vector<int> &groups, bool grouped);
  void ApplyPageRules();
  // Each row's image from its image index.
  void SetRowImages(QTreeWidget *list, std::initializer_list<QStyle::StandardPixmap> images);
  void Clicked(QTreeWidget *list, QTreeWidgetItem *item, bool twice);

  TExportWizardModel model_;
  QLabel *headerTitle_ = nullptr;
  QLabel *headerImage_ = nullptr;
  QLabel *headerDescription_ = nullptr;
  QLabel *listLabel_ = nullptr;
  QStackedWidget *stack_ = nullptr;
  QTreeWidget *reports_ = nullptr;
  QTreeWidget *formats_ = nullptr;
  QPushButton *previous_ = nullptr, *next_ = nullptr, *finish_ = nullptr, *cancel_ = nullptr;
};

// Shows the wizard; true when it ended with OK, the two indices then hold the
// chosen rows (-1 for a page not used or without selection).
bool RunExportWizard(QWidget *parent, bool useReportPage, bool useFormatPage, int &reportIndex, int &templateIndex,
                     const TExportWizardInputs &inputs = {});

}  // namespace skimbolt::gui
