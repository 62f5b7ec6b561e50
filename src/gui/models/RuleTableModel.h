#pragma once
// The rule view's model: one row per rule of the list, in list order, with
// the columns of the rule manager (name, expression on one line,
// description, in the interface language chosen when the model was made) and
// the rule's image (its kind, or disabled) in the first column. The rows are
// read from the list again by Reload after every command. Main thread; the
// list and the options must outlive the model.

#include <QAbstractTableModel>
#include <QIcon>

#include "config/RuleManagerModel.h"

namespace skimbolt {
class TManagedRegEx;
class TOptions;
}  // namespace skimbolt

namespace skimbolt::gui {

// The picture of a rule image (the kinds and the disabled mark).
QIcon RuleImageIcon(TRuleImage image);

class TRuleTableModel final : public QAbstractTableModel {
  Q_OBJECT
 public:
  static constexpr int kColumns = 3;

  TRuleTableModel(TManagedRegEx &list, const TOptions &options, int language, QObject *parent = nullptr);

  int rowCount(const QModelIndex &parent = {}) const override;
  int columnCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // Reads every row from the list again.
  void Reload();
  // The image shown for the row (Qt::UserRole of the first column).
  static constexpr int kImageRole = Qt::UserRole;

 private:
  TManagedRegEx &list_;
  const TOptions &options_;
  const int language_;
  std::vector<TRuleViewRow> rows_;
};

}  // namespace skimbolt::gui
