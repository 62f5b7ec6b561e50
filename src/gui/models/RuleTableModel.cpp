/*
 * Shows the managed regular-expression rules as a three-column table: the caption with an image,
 * the expression and the description. Reload copies every row out of a TRuleManagerModel built
 * from the list, the options and the language given at construction. Views therefore read a
 * snapshot that changes only when Reload is called again.
 */
#include "models/RuleTableModel.h"

#include <QApplication>
#include <QStyle>

#include "catalog/MessageIds.h"
#include "language/GuiText.h"

namespace skimbolt::gui {

namespace {

// Indexed by column: headerData reads the title of section 0, 1 or 2 from here.
constexpr int kColumnTitles[TRuleTableModel::kColumns] = {msg::RuleColumn, msg::RegularExpression,
                                                          msg::DescriptionColumn};

}  // namespace

// Each rule image becomes a standard icon of the current style; Disabled, and any value the switch
// does not list, falls through to the cancel icon.
QIcon RuleImageIcon(TRuleImage image) {
  const QStyle *style = QApplication::style();
  switch (image) {
    case TRuleImage::System: return style->standardIcon(QStyle::SP_ComputerIcon);
    case TRuleImage::Generic: return style->standardIcon(QStyle::SP_FileDialogListView);
    case TRuleImage::User: return style->standardIcon(QStyle::SP_FileIcon);
    case TRuleImage::Community: return style->standardIcon(QStyle::SP_DriveNetIcon);
    case TRuleImage::Disabled: break;
  }
  return style->standardIcon(QStyle::SP_DialogCancelButton);
}

// Reload runs at once so the table is filled before any view asks for rows.
TRuleTableModel::TRuleTableModel(TManagedRegEx &list, const TOptions &options, int language, QObject *parent)
    : QAbstractTableModel(parent), list_(list), options_(options), language_(language) {
  Reload();
}

int TRuleTableModel::rowCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TRuleTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant TRuleTableModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
  const TRuleViewRow &row = rows_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
    // Tooltips repeat the cell text so that a clipped expression can be read in full.
    case Qt::ToolTipRole:
      switch (index.column()) {
        case 0: return ToQ(row.Caption);
        case 1: return ToQ(row.Expression);
        case 2: return ToQ(row.Description);
        default: return {};
      }
    case Qt::DecorationRole:
      if (index.column() == 0) return RuleImageIcon(row.Image);
      return {};
    // kImageRole gives the image as its plain number, for code that needs the kind of rule rather
    // than its icon.
    case kImageRole:
      return static_cast<int>(row.Image);
    default:
      return {};
  }
}

QVariant TRuleTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumns) return {};
  return Label(kColumnTitles[section]);
}

// The snapshot is replaced inside one reset, and the row count comes from the fresh model, so a
// shorter list leaves no stale rows behind.
void TRuleTableModel::Reload() {
  beginResetModel();
  const TRuleManagerModel model(list_, options_, language_);
  rows_.clear();
  rows_.reserve(model.RowCount());
  for (std::size_t i = 0; i < model.RowCount(); ++i) rows_.push_back(model.Row(i));
  endResetModel();
}

}  // namespace skimbolt::gui
