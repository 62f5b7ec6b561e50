#pragma once
// The program's pictures, drawn at run time: the application icon, one icon
// per command, per site state and per messenger network. Main thread.

#include <QIcon>

#include "ActionTable.h"

namespace skimbolt::gui {

QIcon ApplicationIcon();
QIcon ActionIcon(TAction action);
// The row image of a site state code (0..15; others share one image).
QIcon SiteStateIcon(int state);
// The row image of a messenger network (0..7).
QIcon NetworkIcon(int network);

}  // namespace skimbolt::gui
