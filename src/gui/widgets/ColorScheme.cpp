/*
 * Turns a scheme choice into colours and applies them to the whole program. SchemeColours is the
 * one table of colours per scheme. SchemePalette and SchemeStyleSheet both derive from it, so a
 * colour changed there reaches both the standard widgets and the styled ribbon, panels and
 * dialogs. ApplyProgramScheme records the scheme in a file-level variable that ProgramScheme reads
 * back, then pushes the palette and style sheet to the application.
 */
#include "widgets/ColorScheme.h"

#include <QApplication>

namespace skimbolt::gui {

// 1 and 2 map to silver and black; 0 and every other value, such as 7 or -1, fall through to blue.
TColorScheme SchemeFromOption(int value) {
  switch (value) {
    case 1: return TColorScheme::Silver;
    case 2: return TColorScheme::Black;
    default: return TColorScheme::Blue;
  }
}

// Each brace list fills the struct's members in declaration order: Window, Base, AlternateBase,
// Text, Button, Highlight, HighlightedText, RibbonTop, RibbonBottom, GroupCaption, TabText,
// PagerTab, PagerTabText, Border, RuleWindow. Reordering the struct's members would swap colours
// in all three schemes without a compile error.
TSchemeColours SchemeColours(TColorScheme scheme) {
  switch (scheme) {
    case TColorScheme::Silver:
      return {QColor(0xe9, 0xec, 0xf0), QColor(0xff, 0xff, 0xff), QColor(0xf3, 0xf4, 0xf6), QColor(0x1f, 0x24, 0x2b),
              QColor(0xe4, 0xe7, 0xeb), QColor(0x8c, 0x9b, 0xb0), QColor(0xff, 0xff, 0xff), QColor(0xf7, 0xf8, 0xfa),
              QColor(0xd9, 0xdd, 0xe3), QColor(0x4b, 0x55, 0x63), QColor(0x2e, 0x35, 0x40), QColor(0xdc, 0xe0, 0xe6),
              QColor(0x2e, 0x35, 0x40), QColor(0xa9, 0xb1, 0xbc), QColor(0xd0, 0xd4, 0xdd)};
    case TColorScheme::Black:
      return {QColor(0x3a, 0x3d, 0x42), QColor(0x26, 0x28, 0x2b), QColor(0x2e, 0x31, 0x35), QColor(0xe6, 0xe6, 0xe6),
              QColor(0x47, 0x4b, 0x51), QColor(0xe0, 0x8a, 0x1e), QColor(0x10, 0x10, 0x10), QColor(0x54, 0x58, 0x5f),
              QColor(0x33, 0x36, 0x3a), QColor(0xc8, 0xc8, 0xc8), QColor(0xf0, 0xf0, 0xf0), QColor(0x30, 0x33, 0x37),
              QColor(0xd8, 0xd8, 0xd8), QColor(0x1c, 0x1d, 0x1f), QColor(0x53, 0x53, 0x53)};
    case TColorScheme::Blue:
      // Blue leaves the switch and uses the shared return below. That return also serves any enum
      // value outside the three enumerators, so the function always returns a table.
      break;
  }
  return {QColor(0xdf, 0xe8, 0xf5), QColor(0xff, 0xff, 0xff), QColor(0xf1, 0xf6, 0xfc), QColor(0x15, 0x24, 0x3a),
          QColor(0xd6, 0xe4, 0xf5), QColor(0x3b, 0x7b, 0xd1), QColor(0xff, 0xff, 0xff), QColor(0xe9, 0xf1, 0xfc),
          QColor(0xc3, 0xd7, 0xf0), QColor(0x3e, 0x6a, 0xaa), QColor(0x15, 0x42, 0x8b), QColor(0xd0, 0xdf, 0xf3),
          QColor(0x15, 0x42, 0x8b), QColor(0x8d, 0xb2, 0xe3), QColor(0xbf, 0xdb, 0xff)};
}

QPalette SchemePalette(TColorScheme scheme) {
  // Only some palette roles are set here; the rest keep what a default QPalette holds.
  const TSchemeColours c = SchemeColours(scheme);
  QPalette palette;
  palette.setColor(QPalette::Window, c.Window);
  // One Text colour serves window, view, button and tooltip texts, so text reads the same on every
  // background of a scheme.
  palette.setColor(QPalette::WindowText, c.Text);
  palette.setColor(QPalette::Base, c.Base);
  palette.setColor(QPalette::AlternateBase, c.AlternateBase);
  palette.setColor(QPalette::Text, c.Text);
  palette.setColor(QPalette::Button, c.Button);
  palette.setColor(QPalette::ButtonText, c.Text);
  palette.setColor(QPalette::Highlight, c.Highlight);
  palette.setColor(QPalette::HighlightedText, c.HighlightedText);
  // Tooltips reuse the view colours instead of taking their own entry in the table.
  palette.setColor(QPalette::ToolTipBase, c.Base);
  palette.setColor(QPalette::ToolTipText, c.Text);
  palette.setColor(QPalette::PlaceholderText, c.GroupCaption);
  // The link colour is not in the table: the black scheme gets a lighter blue so links stay
  // readable on dark bases, and the other two share a darker one.
  palette.setColor(QPalette::Link, scheme == TColorScheme::Black ? QColor(0x7f, 0xb8, 0xff) : QColor(0x1c, 0x4e, 0x9a));
  palette.setColor(QPalette::Light, c.RibbonTop);
  palette.setColor(QPalette::Mid, c.Border);
  // darker(130) divides the border's brightness by 1.3, giving the shadow role a shade of the same
  // hue.
  palette.setColor(QPalette::Dark, c.Border.darker(130));
  const QColor disabled = scheme == TColorScheme::Black ? QColor(0x80, 0x80, 0x80) : QColor(0x9a, 0xa3, 0xad);
  // Only the three text roles get a disabled colour; other roles keep the same colour when
  // disabled.
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    palette.setColor(QPalette::Disabled, role, disabled);
  return palette;
}

QString SchemeStyleSheet(TColorScheme scheme) {
  const TSchemeColours c = SchemeColours(scheme);
  // name() gives the "#rrggbb" form that style sheets accept.
  auto n = [](const QColor &colour) { return colour.name(); };
  // Each literal has its own %1-based numbering, filled in order by its multi-argument arg call.
  // In the first part, %5 and %8 are both PagerTab, so hovered ribbon tabs and the pager pane
  // share a colour. %1 (RibbonTop) is both the ribbon's top and the selected tab's fill, so the
  // selected tab blends into the ribbon. The second part, for the dialogs, is numbered afresh and
  // then joined to the first.
  return QStringLiteral(
             "#Ribbon { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2);"
             " border-bottom: 1px solid %3; }"
             "#RibbonTabs::tab { padding: 4px 16px; color: %4; background: transparent; border: 1px solid transparent;"
             " border-top-left-radius: 3px; border-top-right-radius: 3px; }"
             "#RibbonTabs::tab:selected { background: %1; border-color: %3; border-bottom-color: %1; }"
             "#RibbonTabs::tab:hover:!selected { background: %5; }"
             "#RibbonPage { background: transparent; }"
             "TRibbonGroup { border-right: 1px solid %3; }"
             "#RibbonGroupCaption { color: %6; }"
             "#RibbonTitleBar { background: transparent; }"
             "QToolButton#ApplicationButton { border: 1px solid %3; border-radius: 13px; background: qradialgradient("
             "cx:0.5, cy:0.3, radius:0.8, fx:0.5, fy:0.3, stop:0 %1, stop:1 %7); padding: 2px; }"
             "QStatusBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2);"
             " border-top: 1px solid %3; }"
             "QStatusBar::item { border: none; }"
             "QTabWidget#RightPager::pane { border: 1px solid %3; background: %8; }"
             "QTabWidget#RightPager QTabBar::tab { background: %2; color: %4; padding: 4px 12px;"
             " border: 1px solid %3; border-bottom: none; border-top-left-radius: 3px; border-top-right-radius: 3px; }"
             "QTabWidget#RightPager QTabBar::tab:selected { background: %8; }"
             "#StatView { background: %8; color: %9; border: none; }")
             .arg(n(c.RibbonTop), n(c.RibbonBottom), n(c.Border), n(c.TabText), n(c.PagerTab), n(c.GroupCaption),
                  n(c.Highlight), n(c.PagerTab), n(c.PagerTabText)) +
         // The dialogs: the options dialog's navigation bar and page headers,
         // the export wizard's header, the rule manager's window.
         QStringLiteral(
             "QTreeWidget#OptionsNavigation { background: %1; color: %2; border: 1px solid %3; }"
             "QLabel#OptionsPageTitle, QLabel#WizardHeaderTitle { color: %4; }"
             "QWidget#WizardHeader { background: %5; border-bottom: 1px solid %3; }"
             "QDialog#RegExForm { background: %6; }")
             .arg(n(c.PagerTab), n(c.PagerTabText), n(c.Border), n(c.TabText), n(c.RibbonTop), n(c.RuleWindow));
}

namespace {
// Blue until ApplyProgramScheme is first called, matching SchemeFromOption's fallback.
TColorScheme gProgramScheme = TColorScheme::Blue;
}

void ApplyProgramScheme(TColorScheme scheme) {
  // Stored before the comparisons, so ProgramScheme reports the requested scheme even when nothing
  // had to be set again.
  gProgramScheme = scheme;
  // Setting them again, even unchanged, re-styles every widget of the
  // program and lays out every row of every view anew (a hundred thousand
  // identifiers take a tenth of a second): only a change is applied.
  const QPalette palette = SchemePalette(scheme);
  if (QApplication::palette() != palette) QApplication::setPalette(palette);
  const QString sheet = SchemeStyleSheet(scheme);
  // The sheet depends only on the scheme, so applying the same scheme twice builds an identical
  // string and the second call is skipped.
  if (qApp->styleSheet() != sheet) qApp->setStyleSheet(sheet);
}

TColorScheme ProgramScheme() { return gProgramScheme; }

}  // namespace skimbolt::gui
