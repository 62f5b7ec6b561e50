#pragma once
// The long operations of the main window (session files, the clipboard,
// exports and imports): what the status bar shows while one runs, its state
// text and image and whether a progress counter follows it. Pure data.

#include "window/ActionTable.h"

namespace skimbolt::gui {

enum class TBusyWork : int {
  None = 0,
  OpeningSession = 1,
  SavingSession = 2,
  CopyingSites = 3,
  CuttingSites = 4,
  PastingSites = 5,
  Exporting = 6,
  AddingSites = 7,  // import, re-inject: no state text of their own
};

struct TBusyDisplay {
  int TextId;         // the state text; 0 keeps the text shown before
  TAction Image;      // the command whose image the state field takes
  bool Counted;       // a 0..100 counter follows the work; else the bar only shows activity
};

TBusyDisplay BusyDisplay(TBusyWork work);

}  // namespace skimbolt::gui
