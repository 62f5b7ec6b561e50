#pragma once
// The three colour schemes of the option "ColorScheme" (0 blue, 1 silver,
// 2 black) as real palettes and as the style sheet of the ribbon and the
// panels. Main thread.

#include <QColor>
#include <QPalette>
#include <QString>

namespace skimbolt::gui {

enum class TColorScheme : int { Blue = 0, Silver = 1, Black = 2 };

struct TSchemeColours {
  QColor Window, Base, AlternateBase, Text, Button, Highlight, HighlightedText;
  QColor RibbonTop, RibbonBottom, GroupCaption, TabText, PagerTab, PagerTabText, Border;
};

// Any other value reads as blue.
TColorScheme SchemeFromOption(int value);
TSchemeColours SchemeColours(TColorScheme scheme);
QPalette SchemePalette(TColorScheme scheme);
QString SchemeStyleSheet(TColorScheme scheme);

}  // namespace skimbolt::gui
