/*
 * Implements the export wizard as a Qt view over TExportWizardModel, which holds the page, the
 * selections and the button rules. Construction builds a header band, a list label, one list per
 * page in a stacked widget, and four buttons. Each user action goes to the model first.
 * ApplyPageRules then re-reads the model's TWizardButtons to set the titles, the shown list, the
 * header image and the buttons, so the view keeps no wizard state of its own. RunExportWizard
 * copies the chosen indexes out only after a finished accept.
 */
#include "dialogs/ExportWizard.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "catalog/MessageIds.h"
#include "language/GuiText.h"

namespace skimbolt::gui {

namespace {

// Item data roles. The first holds the row's index in the model's row vector; the second holds the
// row's Image value, used both as group index and as picture index.
constexpr int kRowRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;

}  // namespace

TExportWizardDialog::TExportWizardDialog(QWidget *parent, bool useReportPage, bool useFormatPage,
                                         const TExportWizardInputs &inputs)
    : QDialog(parent), model_(useReportPage, useFormatPage, inputs.Templates) {
  setObjectName(QStringLiteral("ExportWizard"));
  auto *root = new QVBoxLayout(this);
  // The page header: its image, title and description on a band.
  auto *header = new QWidget(this);
  header->setObjectName(QStringLiteral("WizardHeader"));
  header->setAttribute(Qt::WA_StyledBackground, true);
  auto *headerLayout = new QHBoxLayout(header);
  auto *headerTexts = new QVBoxLayout;
  headerTitle_ = new QLabel(header);
  headerTitle_->setObjectName(QStringLiteral("WizardHeaderTitle"));
  QFont bold = headerTitle_->font();
  bold.setBold(true);
  headerTitle_->setFont(bold);
  headerDescription_ = new QLabel(header);
  headerDescription_->setWordWrap(true);
  headerTexts->addWidget(headerTitle_);
  headerTexts->addWidget(headerDescription_);
  headerLayout->addLayout(headerTexts, 1);
  headerImage_ = new QLabel(header);
  headerImage_->setObjectName(QStringLiteral("WizardHeaderImage"));
  headerLayout->addWidget(headerImage_);
  root->addWidget(header);
  listLabel_ = new QLabel(this);
  root->addWidget(listLabel_);
  stack_ = new QStackedWidget(this);
  // Both lists are built whatever the page flags say. The model's page decides which one shows.
  reports_ = BuildList(model_.ReportRows(), TExportWizardModel::ReportGroupIds(), inputs.GroupedViews);
  reports_->setObjectName(QStringLiteral("ReportList"));
  formats_ = BuildList(model_.FormatRows(), TExportWizardModel::FormatGroupIds(), inputs.GroupedViews);
  formats_->setObjectName(QStringLiteral("FormatList"));
  // Pictures are indexed by each row's Image value: 0..2 for reports, 0..1 for formats. Values out
  // of range get no icon.
  SetRowImages(reports_, {QStyle::SP_FileIcon, QStyle::SP_FileDialogDetailedView, QStyle::SP_FileDialogListView});
  SetRowImages(formats_, {QStyle::SP_DriveHDIcon, QStyle::SP_DirHomeIcon});
  reports_->setAccessibleName(AccessibleText(Label(msg::AvailableReportTemplates)));
  formats_->setAccessibleName(AccessibleText(Label(msg::AvailableFormatModels)));
  stack_->addWidget(reports_);
  stack_->addWidget(formats_);
  root->addWidget(stack_, 1);
  // The label's buddy is the stack, so its mnemonic moves focus to the stacked widget.
  listLabel_->setBuddy(stack_);

  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  previous_ = new QPushButton(Caption(msg::Previous), this);
  next_ = new QPushButton(Caption(msg::Next), this);
  finish_ = new QPushButton(this);
  cancel_ = new QPushButton(Caption(msg::Cancel), this);
  previous_->setObjectName(QStringLiteral("PreviousButton"));
  next_->setObjectName(QStringLiteral("NextButton"));
  finish_->setObjectName(QStringLiteral("FinishButton"));
  cancel_->setObjectName(QStringLiteral("CancelButton"));
  for (QPushButton *b : {previous_, next_, finish_, cancel_}) {
    // No button is auto-default, so Enter triggers only Finish, which is made the one default
    // below.
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  finish_->setDefault(true);
  root->addLayout(buttons);

  connect(previous_, &QPushButton::clicked, this, [this] {
    model_.Previous();
    ApplyPageRules();
  });
  connect(next_, &QPushButton::clicked, this, [this] {
    model_.Next();
    ApplyPageRules();
  });
  connect(finish_, &QPushButton::clicked, this, [this] {
    // The dialog closes only when the model agrees to finish; otherwise it stays open on the same
    // page.
    if (model_.Finish()) accept();
  });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  for (QTreeWidget *list : {reports_, formats_}) {
    // Moving the current item selects as well, not only clicking. A null current item selects row
    // -1.
    connect(list, &QTreeWidget::currentItemChanged, this,
            [this, list](QTreeWidgetItem *item) { Clicked(list, item, false); });
    connect(list, &QTreeWidget::itemDoubleClicked, this,
            [this, list](QTreeWidgetItem *item) { Clicked(list, item, true); });
  }
  // Run once here, so the first page's texts and buttons are set before the dialog shows.
  ApplyPageRules();
  resize(520, 400);
}

QTreeWidget *TExportWizardDialog::BuildList(const std::vector<TWizardRow> &rows, const std::vector<int> &groups,
                                            bool grouped) {
  auto *list = new QTreeWidget(this);
  list->setHeaderHidden(true);
  list->setRootIsDecorated(false);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  std::vector<QTreeWidgetItem *> headers;
  if (grouped) {
    for (int id : groups) {
      auto *header = new QTreeWidgetItem(list, {Label(id)});
      // Headers carry no row data, so if one becomes current, Clicked treats it as row -1.
      header->setFlags(Qt::ItemIsEnabled);
      QFont font = header->font(0);
      font.setBold(true);
      header->setFont(0, font);
      headers.push_back(header);
    }
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const TWizardRow &row = rows[i];
    const QString text = row.TextId ? Label(row.TextId) : ToQ(row.Text);
    QTreeWidgetItem *item = nullptr;
    // Rows whose Image lies outside the group range go to the top level, as do all rows when the
    // list is not grouped. With three groups, Image 2 goes under the third header and Image 5 to
    // the top.
    if (grouped && row.Image >= 0 && static_cast<std::size_t>(row.Image) < headers.size())
      item = new QTreeWidgetItem(headers[static_cast<std::size_t>(row.Image)], {text});
    else
      item = new QTreeWidgetItem(list, {text});
    // The stored index is the position in the rows vector, not in the tree, so grouping does not
    // change what the model receives.
    item->setData(0, kRowRole, static_cast<int>(i));
    item->setData(0, kImageRole, row.Image);
  }
  // Empty groups are not shown.
  for (QTreeWidgetItem *header : headers) header->setHidden(header->childCount() == 0);
  list->expandAll();
  return list;
}

void TExportWizardDialog::SetRowImages(QTreeWidget *list, std::initializer_list<QStyle::StandardPixmap> images) {
  const std::vector<QStyle::StandardPixmap> pictures(images);
  // Every item is visited. Headers have no image data and are skipped.
  for (QTreeWidgetItemIterator it(list); *it; ++it) {
    const QVariant image = (*it)->data(0, kImageRole);
    if (!image.isValid()) continue;
    const int at = image.toInt();
    if (at >= 0 && static_cast<std::size_t>(at) < pictures.size())
      (*it)->setIcon(0, style()->standardIcon(pictures[static_cast<std::size_t>(at)]));
  }
}

void TExportWizardDialog::Clicked(QTreeWidget *list, QTreeWidgetItem *item, bool twice) {
  // No item, or an item without row data, gives -1.
  const int row = item && item->data(0, kRowRole).isValid() ? item->data(0, kRowRole).toInt() : -1;
  if (list == reports_)
    model_.SelectReport(row);
  else
    model_.SelectTemplate(row);
  // A double-click on a real row may finish the wizard at once. In that case the method returns
  // before ApplyPageRules, since the dialog is closing.
  if (twice && row >= 0) {
    if (model_.DoubleClick()) {
      accept();
      return;
    }
  }
  ApplyPageRules();
}

void TExportWizardDialog::ApplyPageRules() {
  const TWizardButtons b = model_.Buttons();
  setWindowTitle(Label(b.TitleId));
  headerTitle_->setText(Label(b.HeaderTitleId));
  headerDescription_->setText(Label(b.HeaderDescriptionId));
  listLabel_->setText(Label(b.ListLabelId));
  stack_->setCurrentWidget(model_.Page() == TWizardPage::Report ? reports_ : formats_);
  // The header picture is sized to the style's large-icon metric and changes with the page.
  const int headerSize = style()->pixelMetric(QStyle::PM_LargeIconSize);
  headerImage_->setPixmap(style()
                              ->standardIcon(model_.Page() == TWizardPage::Report ? QStyle::SP_FileDialogInfoView
                                                                                  : QStyle::SP_FileDialogContentsView)
                              .pixmap(headerSize, headerSize));
  previous_->setVisible(b.PreviousVisible);
  next_->setVisible(b.NextVisible);
  previous_->setEnabled(b.Previous);
  next_->setEnabled(b.Next);
  finish_->setEnabled(b.Finish);
  finish_->setText(Caption(b.FinishCaptionId));
  // Accessible names are refreshed after the captions are set, because Finish's caption depends on
  // the page.
  for (QPushButton *button : {previous_, next_, finish_, cancel_}) button->setAccessibleName(AccessibleText(button->text()));
}

bool RunExportWizard(QWidget *parent, bool useReportPage, bool useFormatPage, int &reportIndex, int &templateIndex,
                     const TExportWizardInputs &inputs) {
  TExportWizardDialog wizard(parent, useReportPage, useFormatPage, inputs);
  // An accept without the model reporting finished still returns false. On false, both indexes are
  // left untouched.
  if (wizard.exec() != QDialog::Accepted || !wizard.Model().Finished()) return false;
  reportIndex = wizard.Model().ReportIndex();
  templateIndex = wizard.Model().TemplateIndex();
  return true;
}

}  // namespace skimbolt::gui
