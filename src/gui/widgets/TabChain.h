#pragma once
// The keyboard's tab order of a window, given as one chain of widgets in the
// order Tab visits them. Main thread.

#include <QList>
#include <QWidget>

namespace skimbolt::gui {

inline void SetTabChain(const QList<QWidget *> &chain) {
  for (qsizetype i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

}  // namespace skimbolt::gui
