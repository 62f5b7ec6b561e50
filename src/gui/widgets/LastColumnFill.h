#pragma once
// Keeps the last column of a report view readable: it stretches over the
// room the other columns leave, but never below a minimum width; when the
// other columns leave less than that, the view scrolls horizontally so that
// every column can be reached. The filler is a child of the view. Main thread.

class QTreeView;

namespace skimbolt::gui {

void KeepLastColumnReadable(QTreeView *view, int minimumWidth);

}  // namespace skimbolt::gui
