#pragma once
// The about box: the product, its version and build, and the components the
// program is made of, with a button to the system information window (the
// system, processors, toolkit and screen the program runs on, for support
// requests). Main thread; modal.

#include <QDialog>

class QPushButton;
class QTreeWidget;

namespace skimbolt::gui {

class TAboutBox final : public QDialog {
  Q_OBJECT
 public:
  explicit TAboutBox(QWidget *parent);
  QTreeWidget *Components() const { return components_; }
  QPushButton *SystemInfoButton() const { return systemInfo_; }

 private:
  QTreeWidget *components_;
  QPushButton *systemInfo_;
};

// The system information window: one row per property, and a button that
// copies them all as text.
class TSystemInfoBox final : public QDialog {
  Q_OBJECT
 public:
  explicit TSystemInfoBox(QWidget *parent);
  QTreeWidget *Properties() const { return properties_; }
  // "Property: value" lines, as the copy button puts them on the clipboard.
  QString Text() const;

 private:
  QTreeWidget *properties_;
};

}  // namespace skimbolt::gui
