/*
 * Exposes the collected IM identifiers as a one-column list whose rows are read straight from the
 * results object, and turns the results' observer calls into Qt model signals. It also supplies
 * two helpers for views: the first source address of a row and the caption of a network group.
 */
#include "models/ImListModel.h"

#include "catalog/MessageIds.h"
#include "language/GuiText.h"
#include "language/InterfaceLanguage.h"
#include "widgets/Icons.h"

namespace skimbolt::gui {

namespace {
constexpr int kNetworks = 8;
}

// The model observes the results for its whole life; the destructor unregisters it.
TImListModel::TImListModel(TImResults &ims, QObject *parent) : QAbstractListModel(parent), ims_(ims) {
  ims_.AddObserver(this);
}

TImListModel::~TImListModel() { ims_.RemoveObserver(this); }

int TImListModel::rowCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : static_cast<int>(ims_.Count());
}

QVariant TImListModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const TImRow &row = ims_.Row(static_cast<std::size_t>(index.row()));
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return ToQ(row.Identifier);
    // The tooltip shows only the first page address, while kSourcesRole hands out the whole joined
    // list.
    case Qt::DecorationRole: return NetworkIcon(static_cast<int>(row.Network));
    case Qt::ToolTipRole: return FirstSource(ToQ(row.Sources));
    case kSourcesRole: return ToQ(row.Sources);
    case kNetworkRole: return static_cast<int>(row.Network);
    default: return {};
  }
}

QVariant TImListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section != 0) return {};
  if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return Label(msg::UserId);
  return {};
}

// Only the header text comes from the catalog, so a language change needs just the header signal.
void TImListModel::ApplyTexts() { emit headerDataChanged(Qt::Horizontal, 0, 0); }

// rowCount reads the rows from the results, so there is nothing to store and begin and end are
// emitted back to back.
void TImListModel::ImRowAdded(std::size_t index, const TImRow &) {
  beginInsertRows({}, static_cast<int>(index), static_cast<int>(index));
  endInsertRows();
}

void TImListModel::ImRowChanged(std::size_t index, const TImRow &) {
  const QModelIndex at = this->index(static_cast<int>(index));
  emit dataChanged(at, at);
}

void TImListModel::ImRowsCleared() {
  beginResetModel();
  endResetModel();
}

QString FirstSource(const QString &sources) { return sources.section(QLatin1Char('|'), 0, 0); }

QString NetworkGroupCaption(int network, int rows) {
  // The eight network names follow one another in the catalog, in network order.
  const QString name =
      network >= 0 && network < kNetworks ? Label(msg::FirstNetworkName + network) : Label(msg::UnknownProtocol);
  return Label(msg::GroupWithCount, {FromQ(name), FromQ(FormatCount(rows))});
}

}  // namespace skimbolt::gui
