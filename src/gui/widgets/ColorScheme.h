#pragma once
// The three colour schemes of the option "ColorScheme" (0 blue, 1 silver,
// 2 black) as real palettes and as the style sheet of the ribbon, the panels
// and the dialogs. A scheme is applied to the whole program at once (the
// application's palette and style sheet), so every window follows it: those
// open when it changes and those opened later. Main thread.

#include <QColor>
#include <QPalette>
#include <QString>

namespace skimbolt::gui {

enum class TColorScheme : int { Blue = 0, Silver = 1, Black = 2 };

struct TSchemeColours {
  QColor Window, Base, AlternateBase, Text, Button, Highlight, HighlightedText;
  QColor RibbonTop, RibbonBottom, GroupCaption, TabText, PagerTab, PagerTabText, Border;
  QColor RuleWindow;  // the rule manager's window
};

// Any other value reads as blue.
TColorScheme SchemeFromOption(int value);
TSchemeColours SchemeColours(TColorScheme scheme);
QPalette SchemePalette(TColorScheme scheme);
QString SchemeStyleSheet(TColorScheme scheme);
// Makes `scheme` the program's: every window, open or opened later, follows.
void ApplyProgramScheme(TColorScheme scheme);
// The scheme last applied to the program (blue before any).
TColorScheme ProgramScheme();

}  // namespace skimbolt::gui
