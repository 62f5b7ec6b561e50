#pragma once
// The IM view's model: one row per collected identifier (lower case), the
// network's image, the pages it was found on as the row's source list. Follows
// the collected identifiers through their observer. Main thread.

#include <QAbstractListModel>

#include "analysis/im/ImResults.h"

namespace skimbolt::gui {

class TImListModel final : public QAbstractListModel, public IImResultsObserver {
  Q_OBJECT
 public:
  // The row's source list ("|"-joined page addresses).
  static constexpr int kSourcesRole = Qt::UserRole + 1;
  // The row's messenger network number (0..7), its group in a grouped view.
  static constexpr int kNetworkRole = Qt::UserRole + 2;

  explicit TImListModel(TImResults &ims, QObject *parent = nullptr);
  ~TImListModel() override;

  int rowCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  void ApplyTexts();

  void ImRowAdded(std::size_t index, const TImRow &row) override;
  void ImRowChanged(std::size_t index, const TImRow &row) override;
  void ImRowsCleared() override;

 private:
  TImResults &ims_;
};

// The first address of a source list (cut at the first "|"); empty for none.
QString FirstSource(const QString &sources);
// The header of a network's group in the grouped view, with its row count.
QString NetworkGroupCaption(int network, int rows);

}  // namespace skimbolt::gui
