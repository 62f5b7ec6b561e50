// The ribbon's table: what a wrong row would show the user as an empty button, a
// command reachable twice or a picker choice without a text.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "catalog/MessageCatalog.h"
#include "window/ActionTable.h"
#include "window/RibbonTable.h"

namespace {

using skimbolt::GetCatalogText;
using skimbolt::kMissingCatalogText;
using namespace skimbolt::gui;

// True only when the id is nonzero and its catalog text in that language is neither the
// missing-text marker nor empty.
bool HasText(int id, int language) {
  return id != 0 && GetCatalogText(id, language) != kMissingCatalogText && !GetCatalogText(id, language).empty();
}

// `tabsWithGroups` gathers the tabs that own at least one group; `commands` gathers every command
// reachable from a button or a drop-down menu, so a repeat anywhere on the ribbon fails.
TEST(RibbonTable, EveryRowShowsATextAndEveryCommandOnce) {
  std::set<TRibbonTab> tabsWithGroups;
  std::set<TAction> commands;
  for (const TRibbonGroupEntry &group : RibbonGroups()) {
    tabsWithGroups.insert(group.Tab);
    EXPECT_FALSE(group.Items.empty()) << group.CaptionId;
    // A group has a caption button exactly when it names an options page: both or neither.
    EXPECT_EQ(group.OptionsPage != 0, !group.CaptionButtonName.empty()) << group.CaptionId;
    for (const TRibbonItem &item : group.Items) {
      // Item texts are checked in English and French; tab and menu texts further down only in
      // English.
      for (int language : {skimbolt::kEnglish, skimbolt::kFrench}) {
        switch (item.Kind) {
          case TRibbonItemKind::Large:
          case TRibbonItemKind::Small:
            EXPECT_TRUE(HasText(ActionSpec(item.Command).CaptionId, language)) << ActionSpec(item.Command).Name;
            break;
          case TRibbonItemKind::DropDown:
          case TRibbonItemKind::Label: EXPECT_TRUE(HasText(item.TextId, language)) << item.TextId; break;
          case TRibbonItemKind::Picker:
            ASSERT_NE(item.Picker, nullptr);
            EXPECT_TRUE(HasText(item.TextId, language)) << item.Picker->Option;
            for (int choice : item.Picker->Choices) EXPECT_TRUE(HasText(choice, language)) << item.Picker->Option;
            break;
          // A column break shows nothing, so it needs no text.
          case TRibbonItemKind::NewColumn: break;
        }
      }
      if (item.Kind == TRibbonItemKind::Large || item.Kind == TRibbonItemKind::Small) {
        // `insert(...).second` is false when the command is already in the set, i.e. reachable a
        // second time.
        EXPECT_TRUE(commands.insert(item.Command).second) << "twice: " << ActionSpec(item.Command).Name;
      }
      if (item.Kind == TRibbonItemKind::DropDown) {
        // Menu commands share the buttons' set, so a command on both a button and a drop-down menu
        // fails here.
        for (TAction command : item.Menu) {
          EXPECT_TRUE(commands.insert(command).second) << "twice: " << ActionSpec(command).Name;
        }
      }
    }
  }
  for (const TRibbonTabEntry &tab : RibbonTabs()) {
    EXPECT_TRUE(HasText(tab.CaptionId, skimbolt::kEnglish));
    EXPECT_TRUE(tabsWithGroups.count(tab.Tab)) << "a tab without groups: " << tab.CaptionId;
  }
  // Each listed tab has groups (above); equal sizes also mean no group points at a tab outside
  // `RibbonTabs()`.
  EXPECT_EQ(tabsWithGroups.size(), RibbonTabs().size());

  // The application menu's sub-menus: a title for each section, a caption for each
  // command, no command in two places.
  std::set<TAction> menuCommands;
  // Application menu commands get their own set, so they may repeat ribbon commands but not each
  // other.
  for (const TRibbonSubMenu &sub : ApplicationMenuLayout().SubMenus) {
    EXPECT_TRUE(HasText(sub.CaptionId, skimbolt::kEnglish));
    for (const TRibbonMenuSection &section : sub.Sections) {
      EXPECT_TRUE(HasText(section.TitleId, skimbolt::kEnglish));
      for (TAction command : section.Commands) {
        EXPECT_TRUE(HasText(ActionSpec(command).CaptionId, skimbolt::kEnglish)) << ActionSpec(command).Name;
        EXPECT_TRUE(menuCommands.insert(command).second) << "twice: " << ActionSpec(command).Name;
      }
    }
  }
}

}  // namespace
