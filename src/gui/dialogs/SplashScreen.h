#pragma once
// The splash window of the start: the program's icon, name and version and
// one progress line at a time. Main thread.

#include <QWidget>

class QLabel;

namespace skimbolt::gui {

class TSplashScreen final : public QWidget {
  Q_OBJECT
 public:
  TSplashScreen();
  // Shows the line and paints at once.
  void SetProgressLine(const QString &line);

 private:
  QLabel *line_;
};

}  // namespace skimbolt::gui
