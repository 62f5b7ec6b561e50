/*
 * Shows a flat source model either as the same flat rows or as a two-level tree of group headers
 * and their rows. Rebuild computes groups_ (sorted by group number, each with its source rows) and
 * place_ (each source row's group number and its row under the header) from scratch, and index,
 * parent and the two map functions answer from these two vectors. The source's signals are
 * relayed: appends made while grouped are added row by row, and every other change passes through
 * when flat or becomes a full reset when grouped. BeginReset and EndReset pair Qt's reset calls
 * through resetting_, so a reset begun by one signal is closed by whichever signal finishes the
 * change.
 */
#include "models/GroupedRowsProxy.h"

#include <QFont>

#include <algorithm>

namespace skimbolt::gui {

namespace {
// Internal id of a top-level index; a row under a header carries its group
// number plus one.
constexpr quintptr kTopLevel = 0;
}  // namespace

// caption_ may be empty, in which case data shows the bare group number. The proxy starts flat and
// without a source, so every count is zero until setSourceModel.
TGroupedRowsProxy::TGroupedRowsProxy(int groupRole, std::function<QString(int, int)> caption, QObject *parent)
    : QAbstractProxyModel(parent), groupRole_(groupRole), caption_(std::move(caption)) {}

// The whole swap runs inside one reset, so views never see the new source through the old
// grouping; connections to the previous source are cut first so that its later signals cannot
// reach this proxy.
void TGroupedRowsProxy::setSourceModel(QAbstractItemModel *source) {
  beginResetModel();
  for (const auto &c : connections_) disconnect(c);
  connections_.clear();
  QAbstractProxyModel::setSourceModel(source);
  source_ = source;
  if (source) {
    // Each connection is kept in connections_ so the next setSourceModel can undo exactly these.
    auto on = [&](auto signal, auto slot) { connections_.push_back(connect(source, signal, this, slot)); };
    // Clearing the plain pointer lets every reader fall back to its empty answer once the source
    // is gone.
    on(&QObject::destroyed, [this] { source_ = nullptr; });
    // Only top-level source rows count. A grouped append (first equal to the number of rows
    // already placed) starts nothing here and is announced row by row in SourceRowsInserted: with
    // 10 rows placed, an insert at 10 is an append, while an insert at 4 resets.
    on(&QAbstractItemModel::rowsAboutToBeInserted, [this](const QModelIndex &parent, int first, int last) {
      if (parent.isValid()) return;
      if (!grouped_)
        beginInsertRows({}, first, last);
      else if (first != static_cast<int>(place_.size()))
        BeginReset();  // not an append: the grouping is rebuilt
    });
    on(&QAbstractItemModel::rowsInserted, [this](const QModelIndex &parent, int first, int last) {
      SourceRowsInserted(parent, first, last);
    });
    // A removal shifts every later source row, which would make the row numbers in place_ and in
    // groups_ wrong, so a grouped removal is always a full reset.
    on(&QAbstractItemModel::rowsAboutToBeRemoved, [this](const QModelIndex &parent, int first, int last) {
      if (parent.isValid()) return;
      if (!grouped_)
        beginRemoveRows({}, first, last);
      else
        BeginReset();
    });
    on(&QAbstractItemModel::rowsRemoved, [this](const QModelIndex &parent) {
      if (parent.isValid()) return;
      if (!grouped_)
        endRemoveRows();
      else
        EndReset();
    });
    // Resets, layout changes, moves and column changes all become a rebuild of the grouping,
    // grouped or flat; BeginReset ignores a second begin while one is open.
    on(&QAbstractItemModel::modelAboutToBeReset, [this] { BeginReset(); });
    on(&QAbstractItemModel::modelReset, [this] { EndReset(); });
    on(&QAbstractItemModel::layoutAboutToBeChanged, [this] { BeginReset(); });
    on(&QAbstractItemModel::layoutChanged, [this] { EndReset(); });
    on(&QAbstractItemModel::rowsAboutToBeMoved, [this] { BeginReset(); });
    on(&QAbstractItemModel::rowsMoved, [this] { EndReset(); });
    on(&QAbstractItemModel::columnsAboutToBeInserted, [this] { BeginReset(); });
    on(&QAbstractItemModel::columnsInserted, [this] { EndReset(); });
    on(&QAbstractItemModel::columnsAboutToBeRemoved, [this] { BeginReset(); });
    on(&QAbstractItemModel::columnsRemoved, [this] { EndReset(); });
    on(&QAbstractItemModel::dataChanged,
       [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) {
         SourceDataChanged(topLeft, bottomRight, roles);
       });
    // headerData serves no vertical headers, so only horizontal changes are passed on.
    on(&QAbstractItemModel::headerDataChanged, [this](Qt::Orientation orientation, int first, int last) {
      if (orientation == Qt::Horizontal) emit headerDataChanged(orientation, first, last);
    });
  }
  // Rebuild runs before endResetModel so that views asking for rows after the reset find the new
  // groups.
  Rebuild();
  endResetModel();
}

// Switching changes the shape of every index between flat and tree, so it is a full reset; setting
// the current value again does nothing.
void TGroupedRowsProxy::SetGrouped(bool grouped) {
  if (grouped == grouped_) return;
  beginResetModel();
  grouped_ = grouped;
  Rebuild();
  endResetModel();
}

// Only header rows carry the caption, so one dataChanged over column 0 of all headers is enough.
// The early return for flat, empty or columnless states also keeps index() from being asked for a
// range that has no rows.
void TGroupedRowsProxy::RefreshCaptions() {
  if (!grouped_ || groups_.empty() || columnCount() == 0) return;
  emit dataChanged(index(0, 0), index(static_cast<int>(groups_.size()) - 1, 0));
}

// While grouped, headers are exactly the top-level indexes; the model check keeps an index of
// another model that has id 0 from being taken for a header.
bool TGroupedRowsProxy::IsGroupHeader(const QModelIndex &index) const {
  return grouped_ && index.isValid() && index.model() == this && index.internalId() == kTopLevel;
}

int TGroupedRowsProxy::GroupOf(const QModelIndex &index) const {
  if (!IsGroupHeader(index) || index.row() >= static_cast<int>(groups_.size())) return -1;
  return groups_[static_cast<std::size_t>(index.row())].Number;
}

// resetting_ makes a second BeginReset before EndReset harmless, so paired source signals never
// nest beginResetModel.
void TGroupedRowsProxy::BeginReset() {
  if (resetting_) return;
  resetting_ = true;
  beginResetModel();
}

// Rebuilds even when no reset was begun, so the vectors still follow the source; endResetModel is
// only called to close a reset this proxy opened.
void TGroupedRowsProxy::EndReset() {
  Rebuild();
  if (!resetting_) return;
  resetting_ = false;
  endResetModel();
}

// A missing or non-numeric group value reads as 0 and a negative one is raised to 0, so a child's
// id (number plus one) is never kTopLevel.
int TGroupedRowsProxy::SourceGroup(int sourceRow) const {
  const QVariant value = source_->index(sourceRow, 0).data(groupRole_);
  return std::max(0, value.toInt());
}

// A linear scan over the groups. Ids name a group by number, not position, so an index stays
// usable when a new group is inserted before its header; this lookup turns the number back into
// the current position.
int TGroupedRowsProxy::GroupPosition(int number) const {
  for (std::size_t i = 0; i < groups_.size(); ++i)
    if (groups_[i].Number == number) return static_cast<int>(i);
  return -1;
}

// New group numbers are inserted at their lower_bound, keeping groups_ sorted, and rows are
// visited in source order, so each group's Rows stays ascending. For source groups [2, 0, 2],
// groups_ becomes {0: [1]}, {2: [0, 2]} and place_ becomes [(2,0), (0,0), (2,1)].
void TGroupedRowsProxy::Rebuild() {
  groups_.clear();
  place_.clear();
  // Flat or without a source, both vectors stay empty; the flat paths never read them.
  if (!grouped_ || !source_) return;
  const int rows = source_->rowCount();
  place_.reserve(static_cast<std::size_t>(rows));
  for (int r = 0; r < rows; ++r) {
    const int number = SourceGroup(r);
    auto at = std::lower_bound(groups_.begin(), groups_.end(), number,
                               [](const TGroup &g, int n) { return g.Number < n; });
    if (at == groups_.end() || at->Number != number) at = groups_.insert(at, TGroup{number, {}});
    place_.push_back({number, static_cast<int>(at->Rows.size())});
    at->Rows.push_back(r);
  }
}

// A flat insert only closes the insert begun in rowsAboutToBeInserted; a grouped non-append
// already opened a reset there and is closed here by rebuilding.
void TGroupedRowsProxy::SourceRowsInserted(const QModelIndex &parent, int first, int last) {
  if (parent.isValid()) return;
  if (!grouped_) {
    endInsertRows();
    return;
  }
  if (resetting_) {
    EndReset();
    return;
  }
  // Appended rows arrive in source order, so push_back keeps place_ indexed by source row. A row
  // of a new group inserts its header at the sorted position with that row as its only child; a
  // row of a known group becomes that group's last child.
  for (int r = first; r <= last; ++r) {
    const int number = SourceGroup(r);
    int position = GroupPosition(number);
    if (position < 0) {
      const auto at = std::lower_bound(groups_.begin(), groups_.end(), number,
                                       [](const TGroup &g, int n) { return g.Number < n; });
      position = static_cast<int>(at - groups_.begin());
      beginInsertRows({}, position, position);
      groups_.insert(at, TGroup{number, {r}});
      place_.push_back({number, 0});
      endInsertRows();
      continue;
    }
    TGroup &group = groups_[static_cast<std::size_t>(position)];
    const int child = static_cast<int>(group.Rows.size());
    beginInsertRows(createIndex(position, 0, kTopLevel), child, child);
    group.Rows.push_back(r);
    place_.push_back({number, child});
    endInsertRows();
    // The header caption includes the group's row count, so the header is repainted after each
    // added child.
    if (columnCount() > 0) {
      const QModelIndex header = createIndex(position, 0, kTopLevel);
      emit dataChanged(header, header, {Qt::DisplayRole});  // the count in the caption
    }
  }
}

void TGroupedRowsProxy::SourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                          const QList<int> &roles) {
  // Child source indexes are ignored, and so is any change while a reset is open, since EndReset
  // rebuilds everything anyway.
  if (topLeft.parent().isValid() || resetting_) return;
  if (!grouped_) {
    emit dataChanged(mapFromSource(topLeft), mapFromSource(bottomRight), roles);
    return;
  }
  // A row whose group no longer matches place_, or a row that was never placed, makes the stored
  // layout wrong, so the grouping is rebuilt once and the relay stops.
  for (int r = topLeft.row(); r <= bottomRight.row(); ++r) {
    if (r >= static_cast<int>(place_.size()) || SourceGroup(r) != place_[static_cast<std::size_t>(r)].first) {
      // A row changed group: the grouping is rebuilt.
      BeginReset();
      EndReset();
      return;
    }
  }
  // Rows of one source range can sit under different headers, so one dataChanged is emitted per
  // source row, each range inside a single parent.
  for (int r = topLeft.row(); r <= bottomRight.row(); ++r) {
    const QModelIndex model = source_->index(r, 0);
    emit dataChanged(mapFromSource(model.siblingAtColumn(topLeft.column())),
                     mapFromSource(model.siblingAtColumn(bottomRight.column())), roles);
  }
}

// Bounds are checked against the parent's rowCount and columnCount, so a row past a group's end
// gives an invalid index. A child's id is its group number plus one: the rows of group 0 carry id
// 1.
QModelIndex TGroupedRowsProxy::index(int row, int column, const QModelIndex &parent) const {
  if (row < 0 || column < 0 || row >= rowCount(parent) || column >= columnCount(parent)) return {};
  if (!grouped_ || !parent.isValid()) return createIndex(row, column, kTopLevel);
  return createIndex(row, column, static_cast<quintptr>(groups_[static_cast<std::size_t>(parent.row())].Number) + 1);
}

// The parent header is found from the group number in the id, so the answer follows groups
// inserted since the child index was made; a group that no longer exists gives no parent.
QModelIndex TGroupedRowsProxy::parent(const QModelIndex &child) const {
  if (!grouped_ || !child.isValid() || child.internalId() == kTopLevel) return {};
  const int position = GroupPosition(static_cast<int>(child.internalId() - 1));
  return position < 0 ? QModelIndex() : createIndex(position, 0, kTopLevel);
}

QModelIndex TGroupedRowsProxy::sibling(int row, int column, const QModelIndex &idx) const {
  return index(row, column, parent(idx));
}

// Only column 0 of a header row has children; child rows and the other columns of a header have
// none.
int TGroupedRowsProxy::rowCount(const QModelIndex &parent) const {
  if (!source_) return 0;
  if (!grouped_) return parent.isValid() ? 0 : source_->rowCount();
  if (!parent.isValid()) return static_cast<int>(groups_.size());
  if (parent.internalId() != kTopLevel || parent.column() != 0 || parent.row() >= static_cast<int>(groups_.size()))
    return 0;
  return static_cast<int>(groups_[static_cast<std::size_t>(parent.row())].Rows.size());
}

int TGroupedRowsProxy::columnCount(const QModelIndex &) const {
  return source_ ? source_->columnCount() : 0;
}

bool TGroupedRowsProxy::hasChildren(const QModelIndex &parent) const { return rowCount(parent) > 0; }

QVariant TGroupedRowsProxy::data(const QModelIndex &index, int role) const {
  if (!index.isValid()) return {};
  if (IsGroupHeader(index)) {
    if (index.column() != 0 || index.row() >= static_cast<int>(groups_.size())) return {};
    const TGroup &group = groups_[static_cast<std::size_t>(index.row())];
    switch (role) {
      case Qt::DisplayRole:
      case Qt::AccessibleTextRole:
        // The header text is the caption of the group number and its row count, such as
        // caption_(3, 12) for group 3 holding 12 rows; without a caption function it is the bare
        // number.
        return caption_ ? caption_(group.Number, static_cast<int>(group.Rows.size())) : QString::number(group.Number);
      case Qt::FontRole: {
        QFont font;
        font.setBold(true);
        return font;
      }
      default: return {};
    }
  }
  return source_ ? source_->data(mapToSource(index), role) : QVariant();
}

QVariant TGroupedRowsProxy::headerData(int section, Qt::Orientation orientation, int role) const {
  if (!source_ || orientation != Qt::Horizontal) return {};
  return source_->headerData(section, orientation, role);
}

Qt::ItemFlags TGroupedRowsProxy::flags(const QModelIndex &index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // Headers are enabled but neither selectable nor editable; all other rows take the source's
  // flags.
  if (IsGroupHeader(index)) return Qt::ItemIsEnabled;
  return source_ ? source_->flags(mapToSource(index)) : Qt::NoItemFlags;
}

// Header rows have no source row and map to an invalid index; a child is found through its group's
// Rows list.
QModelIndex TGroupedRowsProxy::mapToSource(const QModelIndex &proxy) const {
  if (!source_ || !proxy.isValid()) return {};
  if (!grouped_) return source_->index(proxy.row(), proxy.column());
  if (proxy.internalId() == kTopLevel) return {};
  const int position = GroupPosition(static_cast<int>(proxy.internalId() - 1));
  if (position < 0) return {};
  const TGroup &group = groups_[static_cast<std::size_t>(position)];
  if (proxy.row() >= static_cast<int>(group.Rows.size())) return {};
  return source_->index(group.Rows[static_cast<std::size_t>(proxy.row())], proxy.column());
}

// Source children have no place in this proxy. place_ gives the child row directly: source row 2
// with place (2,1) maps to row 1 under the header of group 2.
QModelIndex TGroupedRowsProxy::mapFromSource(const QModelIndex &source) const {
  if (!source_ || !source.isValid() || source.parent().isValid()) return {};
  if (!grouped_) return createIndex(source.row(), source.column(), kTopLevel);
  if (source.row() >= static_cast<int>(place_.size())) return {};
  const auto &[number, child] = place_[static_cast<std::size_t>(source.row())];
  return createIndex(child, source.column(), static_cast<quintptr>(number) + 1);
}

}  // namespace skimbolt::gui
