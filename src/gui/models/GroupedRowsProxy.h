#pragma once
// A flat list or table model shown either as it is or grouped: with
// grouping on, the top level holds one header row per group that has rows,
// in ascending group number, and each source row sits under the header of
// its group (the number its source answers for the group role), in source
// order. Rows appended to the source are added in place, so a live view keeps
// its selection and scroll position; other changes of the source rebuild the
// grouping. The proxy does not own the source model. Main thread.

#include <QAbstractProxyModel>

#include <functional>
#include <vector>

namespace skimbolt::gui {

class TGroupedRowsProxy final : public QAbstractProxyModel {
  Q_OBJECT
 public:
  // `groupRole`: the source role answering a row's group number (an int).
  // `caption`: the header text of a group number holding `rows` rows.
  TGroupedRowsProxy(int groupRole, std::function<QString(int group, int rows)> caption, QObject *parent = nullptr);

  void setSourceModel(QAbstractItemModel *source) override;
  void SetGrouped(bool grouped);
  bool Grouped() const { return grouped_; }
  // Header rows: whether `index` is one, and its group number (-1 otherwise).
  bool IsGroupHeader(const QModelIndex &index) const;
  int GroupOf(const QModelIndex &index) const;
  // Header texts follow the caption function again (after a language change).
  void RefreshCaptions();

  QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
  QModelIndex parent(const QModelIndex &child) const override;
  int rowCount(const QModelIndex &parent = {}) const override;
  int columnCount(const QModelIndex &parent = {}) const override;
  bool hasChildren(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  QModelIndex sibling(int row, int column, const QModelIndex &index) const override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;
  QModelIndex mapToSource(const QModelIndex &proxy) const override;
  QModelIndex mapFromSource(const QModelIndex &source) const override;

 private:
  struct TGroup {
    int Number;
    std::vector<int> Rows;  // source rows, ascending
  };

  void Rebuild();
  int SourceGroup(int sourceRow) const;
  // Position of the group `number` in groups_, or -1.
  int GroupPosition(int number) const;
  void BeginReset();
  void EndReset();
  void SourceRowsInserted(const QModelIndex &parent, int first, int last);
  void SourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles);

  int groupRole_;
  std::function<QString(int, int)> caption_;
  bool grouped_ = false;
  bool resetting_ = false;
  std::vector<TGroup> groups_;
  // Per source row: its group number and its row under the group's header.
  std::vector<std::pair<int, int>> place_;
  std::vector<QMetaObject::Connection> connections_;
  // The source, read on every call a view makes for every row it lays out
  // (a hundred thousand rows and more): a plain pointer, cleared when the
  // source goes, where sourceModel() goes through a guarded pointer.
  QAbstractItemModel *source_ = nullptr;
};

}  // namespace skimbolt::gui
