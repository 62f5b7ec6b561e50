#pragma once
// The site view's model: one row per site of the session, the columns of
// the site row (caption, level, links, pages, IMs, three response times,
// scanned page, progress), the state image in the first column. Follows the
// site list through its observer; the header captions come from the catalog
// (ApplyTexts after a language change). Main thread.

#include <QAbstractTableModel>

#include "crawl/SiteList.h"

namespace skimbolt::gui {

class TSiteTableModel final : public QAbstractTableModel, public ISiteListObserver {
  Q_OBJECT
 public:
  static constexpr int kColumns = 10;
  static constexpr int kScannedPageColumn = 8;
  static constexpr int kStateColumn = 9;

  explicit TSiteTableModel(TSiteList &sites, QObject *parent = nullptr);
  ~TSiteTableModel() override;

  int rowCount(const QModelIndex &parent = {}) const override;
  int columnCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  void ApplyTexts();
  // Tiles (the icon style): the first column also shows the state under the caption.
  void SetTiles(bool tiles);
  // Design widths of the report columns (0: the view's default).
  static int ColumnWidth(int column);

  void SiteRowsAdded(std::size_t first, std::size_t count) override;
  void SiteRowChanged(std::size_t index, const TSiteRow &row) override;
  void SiteRowRemoved(std::size_t index) override;
  void SiteRowsCleared() override;

 private:
  TSiteList &sites_;
  bool tiles_ = false;
};

}  // namespace skimbolt::gui
