/*
 * Presents the session's site list to Qt views as a flat table and keeps the views in step with
 * it. The model stores no rows: rowCount and data read the list on every call. The list reports
 * insertions, changes, removals and clears through the observer interface, and the model turns
 * each report into the matching begin/end pair or dataChanged signal. The model registers as
 * observer when built and unregisters when destroyed, so the list must outlive it.
 */
#include "models/SiteTableModel.h"

#include "catalog/MessageIds.h"
#include "language/GuiText.h"
#include "language/InterfaceLanguage.h"
#include "widgets/Icons.h"

namespace skimbolt::gui {

namespace {

// Catalog message ids of the column captions, in column order; headerData indexes this by section.
constexpr int kHeaderIds[TSiteTableModel::kColumns] = {
    msg::WebSiteColumn, msg::Level, msg::Links, msg::PagesColumn, msg::ImsColumn,
    msg::MinRT,         msg::AvgRT, msg::MaxRT, msg::ScannedPage, msg::ProgressColumn};
// Report widths in pixels, in column order; the last column, progress, has 0.
constexpr int kWidths[TSiteTableModel::kColumns] = {250, 40, 60, 100, 60, 60, 60, 60, 150, 0};

}  // namespace

TSiteTableModel::TSiteTableModel(TSiteList &sites, QObject *parent) : QAbstractTableModel(parent), sites_(sites) {
  // From here on the list calls this model's SiteRow* methods for every change.
  sites_.SetObserver(this);
}

// Unregistering keeps the list from calling into a model that no longer exists.
TSiteTableModel::~TSiteTableModel() { sites_.SetObserver(nullptr); }

int TSiteTableModel::rowCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : static_cast<int>(sites_.AnnouncedCount());
}

int TSiteTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant TSiteTableModel::data(const QModelIndex &index, int role) const {
  // A row index at or past the announced count gets no data rather than reading past the rows the
  // views were told about.
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const TSiteRow &row = sites_.AnnouncedRow(static_cast<std::size_t>(index.row()));
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole:
      if (index.column() == 0) {
        // In tiles mode the caption and the row's last sub-item are shown on two lines. Only
        // DisplayRole gets this, so the tooltip and accessible text keep the caption alone.
        if (tiles_ && role == Qt::DisplayRole)
          return ToQ(row.Caption) + QLatin1Char('\n') + ToQ(row.SubItems.back());
        return ToQ(row.Caption);
      }
      // The addresses of the row may come from pages; the other cells are
      // catalog words and figures, the figures shown in the interface
      // language's conventions.
      if (index.column() < kScannedPageColumn)
        return LocalizedFigureText(ToQ(row.SubItems[static_cast<std::size_t>(index.column() - 1)]));
      // Column n reads sub-item n-1, because the caption fills column 0: column 1 (level) reads
      // SubItems[0], column 8 (scanned page) reads SubItems[7]. Columns 8 and 9 pass through
      // without figure formatting.
      return ToQ(row.SubItems[static_cast<std::size_t>(index.column() - 1)]);
    case Qt::DecorationRole:
      if (index.column() == 0) return SiteStateIcon(row.ImageIndex);
      return {};
    case Qt::TextAlignmentRole:
      // Columns 1 to 7 hold figures (level, links, pages, IMs and the three response times) and
      // are right-aligned; the caption, scanned page and progress keep the view's default
      // alignment.
      if (index.column() >= 1 && index.column() <= 7) return int(Qt::AlignRight | Qt::AlignVCenter);
      return {};
    default:
      return {};
  }
}

QVariant TSiteTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= kColumns) return {};
  if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return Label(kHeaderIds[section]);
  return {};
}

void TSiteTableModel::SetTiles(bool tiles) {
  if (tiles == tiles_) return;
  tiles_ = tiles;
  // Only column 0 shows tile text, so only that column is refreshed. The row check avoids building
  // index(-1, 0) when the list is empty.
  if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, 0));
}

// The captions are read from the catalog on every headerData call, so announcing all sections as
// changed is enough to show the new language.
void TSiteTableModel::ApplyTexts() { emit headerDataChanged(Qt::Horizontal, 0, kColumns - 1); }

int TSiteTableModel::ColumnWidth(int column) { return column >= 0 && column < kColumns ? kWidths[column] : 0; }

// The range is inclusive: first 5 with count 3 announces rows 5 to 7.
void TSiteTableModel::SiteRowsAdded(std::size_t first, std::size_t count) {
  // One insertion for the whole range: the views lay themselves out once.
  beginInsertRows({}, static_cast<int>(first), static_cast<int>(first + count - 1));
  endInsertRows();
}

void TSiteTableModel::SiteRowChanged(std::size_t index, const TSiteRow &) {
  const int row = static_cast<int>(index);
  // Any field of the row may have changed, so every column from 0 to 9 is repaint-marked.
  emit dataChanged(this->index(row, 0), this->index(row, kColumns - 1));
}

void TSiteTableModel::SiteRowRemoved(std::size_t index) {
  beginRemoveRows({}, static_cast<int>(index), static_cast<int>(index));
  endRemoveRows();
}

void TSiteTableModel::SiteRowsCleared() {
  // Every row goes at once, so a reset replaces per-row removals and views drop their selection
  // and scroll state.
  beginResetModel();
  endResetModel();
}

}  // namespace skimbolt::gui
