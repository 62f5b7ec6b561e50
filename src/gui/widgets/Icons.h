#pragma once
// The program's pictures, drawn at run time: the application icon, one icon
// per command, per site state and per messenger network. Main thread.

#include <QIcon>

#include "window/ActionTable.h"

namespace skimbolt::gui {

QIcon ApplicationIcon();
QIcon ActionIcon(TAction action);
// The row image of a site state code (0..15; others share one image).
QIcon SiteStateIcon(int state);
// The row image of a messenger network (0..7).
QIcon NetworkIcon(int network);
// The image of an address of the site dialog's address box by its index
// (RecentUrlIconIndex, 0..12): the bare scheme or placeholder, then by pairs
// (plain, secure) a page of any kind, text, PHP, ASP, HTML and PDF; a secure
// address carries a padlock. Others share the plain page's image.
QIcon UrlKindIcon(int index);

}  // namespace skimbolt::gui
