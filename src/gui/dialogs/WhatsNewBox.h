#pragma once
// The version-history window: the program's release notes as a list (new
// features, improvements, fixes), grouped by kind when "GroupedViews" is on.
// Main thread; modal.

#include <QDialog>

class QTreeWidget;

namespace skimbolt::gui {

class TWhatsNewBox final : public QDialog {
  Q_OBJECT
 public:
  TWhatsNewBox(QWidget *parent, bool grouped);
  QTreeWidget *Entries() const { return entries_; }

 private:
  QTreeWidget *entries_;
};

}  // namespace skimbolt::gui
