#pragma once
// The about box: the product, its version and build, and the components the
// program is made of. Main thread; modal.

#include <QDialog>

class QTreeWidget;

namespace skimbolt::gui {

class TAboutBox final : public QDialog {
  Q_OBJECT
 public:
  explicit TAboutBox(QWidget *parent);
  QTreeWidget *Components() const { return components_; }

 private:
  QTreeWidget *components_;
};

}  // namespace skimbolt::gui
