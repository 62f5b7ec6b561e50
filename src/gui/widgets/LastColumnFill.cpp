/*
 * Sizes the last visible column of a tree view so that it fills the viewport width the other
 * visible columns leave, never going below a given minimum. A helper object, a child of the view
 * that it lives and dies with, refits on viewport resizes, on resizes of any other section and on
 * changes of the column count. The header's own stretching of its last section is switched off so
 * that it cannot override the width set here.
 */
#include "widgets/LastColumnFill.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTreeView>

#include <algorithm>

namespace skimbolt::gui {

namespace {

class TLastColumnFiller final : public QObject {
 public:
  TLastColumnFiller(QTreeView *view, int minimum)
      : QObject(view), view_(view), viewport_(view->viewport()), minimum_(minimum) {
    QHeaderView *header = view->header();
    // With stretching left on, the header would resize the last section itself and undo the width
    // Fit sets.
    header->setStretchLastSection(false);
    viewport_->installEventFilter(this);
    connect(header, &QHeaderView::sectionResized, this, [this](int logical) {
      // A resize of the last section itself is ignored, so the section's own resize does not set
      // off another fit.
      if (logical != LastSection()) Fit();
    });
    connect(header, &QHeaderView::sectionCountChanged, this, [this] { Fit(); });
    Fit();
  }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    // Only the event type and the pointer are looked at first: while the view
    // is being destroyed its viewport still sends events here.
    if (event->type() == QEvent::Resize && watched == viewport_) Fit();
    return QObject::eventFilter(watched, event);
  }

 private:
  // Walks visual positions from right to left, so it finds the rightmost shown column even after
  // columns were moved; -1 when there are no sections or all are hidden.
  int LastSection() const {
    const QHeaderView *header = view_->header();
    for (int visual = header->count() - 1; visual >= 0; --visual) {
      const int logical = header->logicalIndex(visual);
      if (!header->isSectionHidden(logical)) return logical;
    }
    return -1;
  }

  void Fit() {
    // Guards against a fit starting while another one is still resizing sections.
    if (fitting_) return;
    const int last = LastSection();
    if (last < 0) return;
    fitting_ = true;
    QHeaderView *header = view_->header();
    int others = 0;
    for (int logical = 0; logical < header->count(); ++logical)
      if (logical != last && !header->isSectionHidden(logical)) others += header->sectionSize(logical);
    // Example: viewport 500, other columns 350, minimum 100 gives 150; with other columns at 450
    // it gives 100, wider than the room left, so the view scrolls horizontally.
    header->resizeSection(last, std::max(minimum_, view_->viewport()->width() - others));
    fitting_ = false;
  }

  QTreeView *view_;
  QObject *viewport_;
  int minimum_;
  bool fitting_ = false;
};

}  // namespace

void KeepLastColumnReadable(QTreeView *view, int minimumWidth) { new TLastColumnFiller(view, minimumWidth); }

}  // namespace skimbolt::gui
