#pragma once
// The ribbon of the main window as one table: its tabs, the groups of each tab
// left to right with their caption and caption button, and the items of each group
// top to bottom and column by column (large and small command buttons, drop-down
// menus, labels and option pickers). Pure data; the main window builds the ribbon
// from it in one loop.

#include <array>
#include <span>
#include <string_view>

#include "catalog/CatalogTable.h"
#include "window/ActionTable.h"

namespace skimbolt::gui {

enum class TRibbonTab : int { Home = 0, Settings = 1, Tools = 2 };
inline constexpr std::size_t kRibbonTabCount = 3;

enum class TRibbonItemKind : int {
  Large = 0,      // a large command button
  Small = 1,      // a small command button in the current column
  DropDown = 2,   // a small button opening a menu of commands
  Label = 3,      // a caption line in the current column
  Picker = 4,     // a combo box choosing the value of an option
  NewColumn = 5,  // starts the next column of small items
};

// A picker's option and its choices, the option's values 0, 1 and 2 in order.
struct TRibbonPicker {
  std::string_view Option;
  std::array<TMessageId, 3> Choices;
  std::string_view Name;  // object name of the combo box
};

struct TRibbonItem {
  TRibbonItemKind Kind;
  TAction Command = TAction::NewSession;  // Large, Small; DropDown: the command whose icon it shows
  TMessageId TextId = 0;                  // DropDown: its caption; Label: its text; Picker: the label naming it
  std::array<TAction, 2> Menu{};          // DropDown: its commands
  const TRibbonPicker *Picker = nullptr;
};

struct TRibbonGroupEntry {
  TRibbonTab Tab;
  TMessageId CaptionId;  // 0: the product's name
  std::span<const TRibbonItem> Items;
  int OptionsPage = 0;                 // caption button opening this page of the options; 0: none
  std::string_view CaptionButtonName;  // object name of that button
};

struct TRibbonTabEntry {
  TRibbonTab Tab;
  TMessageId CaptionId;
};

// A titled section of a sub-menu of the application menu.
struct TRibbonMenuSection {
  TMessageId TitleId;
  std::span<const TAction> Commands;
};

// A button of the application menu that opens a sub-menu.
struct TRibbonSubMenu {
  TMessageId CaptionId;
  TAction IconOf;    // the command whose icon the button shows
  TEnableRule Rule;  // when the button is enabled
  std::span<const TRibbonMenuSection> Sections;
};

// The application menu and the quick-access toolbar.
struct TApplicationMenuLayout {
  std::span<const TAction> Commands;         // the menu's commands, top to bottom
  std::span<const TRibbonSubMenu> SubMenus;  // after the commands
  std::span<const TAction> BottomCommands;   // the buttons at the menu's foot
  std::span<const TAction> QuickAccess;      // the quick-access toolbar, left to right
};

// The tabs in order, every group in the order shown, and the application menu.
std::span<const TRibbonTabEntry> RibbonTabs();
std::span<const TRibbonGroupEntry> RibbonGroups();
const TApplicationMenuLayout &ApplicationMenuLayout();

}  // namespace skimbolt::gui
