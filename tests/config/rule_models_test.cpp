#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/rules/ManagedRegEx.h"
#include "catalog/MessageCatalog.h"
#include "config/Options.h"
#include "config/RuleEditorModel.h"
#include "config/RuleManagerModel.h"

using namespace skimbolt;

namespace {

TRuleRow Rule(const std::string &kind, const std::string &enabled, const std::string &name,
              const std::string &expression = "(?i)x") {
  TRuleRow row;
  row.RE = expression;
  row.NAE = name;
  row.NAF = name.empty() ? "" : "fr " + name;
  row.COE = "desc " + name;
  row.COF = "fr desc " + name;
  row.AT = kind;
  row.EN = enabled;
  row.AU = "au";
  return row;
}

// Two system rules, then a generic, a user and a community rule.
TManagedRegEx List() {
  TManagedRegEx list;
  for (const TRuleRow &row : {Rule("S", "1", "s1"), Rule("S", "1", "s2"), Rule("G", "1", "g"), Rule("U", "0", "u"),
                              Rule("C", "1", "c", "a\r\n\tb")})
    list.AddRow(row);
  return list;
}

std::vector<std::string> Names(const TManagedRegEx &list) { return list.NAE; }

}  // namespace

TEST(RuleManagerModel, RowsInTheInterfaceLanguage) {
  TManagedRegEx list = List();
  const auto options = TOptions::CreateDefaults();
  const TRuleManagerModel english(list, *options, 0);
  const TRuleManagerModel french(list, *options, 1);
  ASSERT_EQ(english.RowCount(), 5u);
  EXPECT_EQ(english.Row(4).Expression, "ab");  // line breaks and tabs removed
  EXPECT_EQ(english.Row(4).Caption, "c");
  EXPECT_EQ(french.Row(4).Caption, "fr c");
  EXPECT_EQ(french.Row(4).Description, "fr desc c");
  const std::pair<std::size_t, TRuleImage> images[] = {
      {0, TRuleImage::System}, {2, TRuleImage::Generic}, {3, TRuleImage::Disabled}, {4, TRuleImage::Community}};
  for (const auto &[row, image] : images) EXPECT_EQ(english.Row(row).Image, image) << row;
  EXPECT_EQ(RuleImage("U", "1"), TRuleImage::User);
  EXPECT_EQ(RuleImage("Z", "1"), TRuleImage::Disabled);
}

TEST(RuleManagerModel, CommandStatesKeepSystemRulesInFront) {
  TManagedRegEx list = List();
  const auto options = TOptions::CreateDefaults();
  TRuleManagerModel model(list, *options, 0);
  const TRuleCommandStates none = model.States(std::nullopt);
  EXPECT_TRUE(none.New);
  EXPECT_FALSE(none.Modify || none.Delete || none.Duplicate || none.Up || none.Down || none.Toggle);
  EXPECT_EQ(none.ToggleCaptionId, 313);

  const TRuleCommandStates system = model.States(1);
  EXPECT_TRUE(system.Modify && system.Duplicate && system.New);
  EXPECT_FALSE(system.Delete || system.Toggle || system.Up || system.Down);
  EXPECT_TRUE(system.TogglePressed);
  EXPECT_EQ(system.ToggleCaptionId, 321);

  const TRuleCommandStates third = model.States(2);  // below two system rules
  EXPECT_FALSE(third.Up);
  EXPECT_TRUE(third.Down && third.Delete && third.Toggle);
  const TRuleCommandStates disabled = model.States(3);
  EXPECT_TRUE(disabled.Up);
  EXPECT_FALSE(disabled.TogglePressed);
  EXPECT_EQ(disabled.ToggleTipId, 320);
  EXPECT_FALSE(model.States(4).Down);  // the last rule

  EXPECT_FALSE(model.Up(2));
  EXPECT_FALSE(model.Delete(0));
  EXPECT_FALSE(model.Toggle(0));
  EXPECT_EQ(list.EN[0], "1");
  EXPECT_EQ(model.Up(3), 2u);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"s1", "s2", "u", "g", "c"}));
  EXPECT_EQ(list.NAF[2], "fr u");  // every column moved
  EXPECT_EQ(model.Down(2), 3u);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"s1", "s2", "g", "u", "c"}));
  EXPECT_TRUE(model.Toggle(3));
  EXPECT_EQ(list.EN[3], "1");
  EXPECT_TRUE(model.Delete(3));
  EXPECT_EQ(Names(list), (std::vector<std::string>{"s1", "s2", "g", "c"}));
}

TEST(RuleManagerModel, NewAndDuplicateFollowTheOptions) {
  for (const bool disabledByOption : {true, false}) {
    SCOPED_TRACE(disabledByOption);
    TManagedRegEx list = List();
    const auto options = TOptions::CreateDefaults();
    options->SetParameter("CreateDisabled", disabledByOption);
    options->SetParameter("DuplicateDisabled", disabledByOption);
    TRuleManagerModel english(list, *options, 0);
    const std::size_t created = english.NewRule();
    const TRuleRow rule = list.Row(created);
    EXPECT_EQ(rule.RE, "(?i)");
    EXPECT_EQ(rule.AT, "U");
    EXPECT_EQ(rule.EN, disabledByOption ? "0" : "1");
    EXPECT_EQ(rule.NAE, "New rule");
    EXPECT_EQ(rule.NAF, "");
    TRuleManagerModel french(list, *options, 1);
    EXPECT_EQ(list.NAF[french.NewRule()], "Nouvelle r\xC3\xA8gle");

    // A disabled user rule is copied disabled whatever the option; an enabled
    // system rule is copied as a user rule, enabled only when the option is off.
    const auto fromDisabled = english.Duplicate(3);
    ASSERT_TRUE(fromDisabled);
    EXPECT_EQ(list.EN[*fromDisabled], "0");
    const auto fromSystem = english.Duplicate(0);
    ASSERT_TRUE(fromSystem);
    const TRuleRow copy = list.Row(*fromSystem);
    EXPECT_EQ(copy.AT, "U");
    EXPECT_EQ(copy.EN, disabledByOption ? "0" : "1");
    EXPECT_EQ(copy.NAE, "Copy of s1");
    EXPECT_EQ(copy.NAF, "Copie de fr s1");
    EXPECT_EQ(copy.AU, "");
    EXPECT_EQ(copy.COE, "desc s1");
    EXPECT_TRUE(english.States(*fromSystem).Delete);
  }
}

TEST(RuleEditorModel, ExpressionChecksAndWriteBack) {
  struct Case {
    std::string expression;
    TRuleEditorCheck check;
    std::string stored;
  };
  const Case cases[] = {
      {"(?i)", TRuleEditorCheck::Empty, ""},
      {"(?i) !", TRuleEditorCheck::Empty, ""},
      {"(?i)a", TRuleEditorCheck::Saved, "(?i)a"},
      {"  a\nb \r\n \n", TRuleEditorCheck::Saved, "  a\nb"},
      {"(?:abc)", TRuleEditorCheck::Saved, "(?:abc)"},
      {"((", TRuleEditorCheck::Uncompilable, ""},
      {"", TRuleEditorCheck::Empty, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.expression);
    TManagedRegEx list = List();
    TRuleEditorModel editor(list, 3, 0);  // a user rule
    editor.SetExpression(c.expression);
    EXPECT_EQ(editor.Save(), c.check);
    EXPECT_EQ(list.RE[3], c.check == TRuleEditorCheck::Saved ? c.stored : std::string("(?i)x"));
  }
  EXPECT_EQ(ExpressionCore("(?-s)(?im) x"), "x");
}

TEST(RuleEditorModel, WhatEachKindMayChange) {
  TManagedRegEx list = List();
  {
    SCOPED_TRACE("generic: new name, disabled, expression kept");
    TRuleEditorModel editor(list, 2, 0);
    EXPECT_EQ(editor.Caption(), RuleOriginText("G") + " - g");
    editor.SetName("renamed");
    editor.SetRuleEnabled(false);
    editor.SetExpression("changed");
    editor.SetAuthor("me");
    EXPECT_EQ(editor.Save(), TRuleEditorCheck::Saved);
    EXPECT_EQ(list.NAE[2], "renamed");
    EXPECT_EQ(list.EN[2], "0");
    EXPECT_EQ(list.RE[2], "(?i)x");
    EXPECT_EQ(list.AU[2], "au");
  }
  {
    SCOPED_TRACE("system: written back unchanged");
    const TRuleRow before = list.Row(0);
    TRuleEditorModel editor(list, 0, 0);
    EXPECT_FALSE(editor.Access().Enabled);
    editor.SetName("x");
    editor.SetRuleEnabled(false);
    EXPECT_EQ(editor.Save(), TRuleEditorCheck::Saved);
    EXPECT_EQ(list.Row(0), before);
  }
  {
    SCOPED_TRACE("French editing changes only the French texts; descriptions become one line");
    TRuleEditorModel editor(list, 4, 1);
    editor.SetName("nouveau");
    editor.SetDescription("ligne 1\r\nligne 2");
    editor.SetAuthor("someone");  // community: author is read-only
    EXPECT_EQ(editor.Save(), TRuleEditorCheck::Saved);
    EXPECT_EQ(list.NAF[4], "nouveau");
    EXPECT_EQ(list.NAE[4], "c");
    EXPECT_EQ(list.COF[4], "ligne 1ligne 2");
    EXPECT_EQ(list.AU[4], "au");
  }
  {
    SCOPED_TRACE("a refused expression writes nothing");
    const TRuleRow before = list.Row(3);
    TRuleEditorModel editor(list, 3, 0);
    editor.SetName("other");
    editor.SetExpression("(?i)");
    EXPECT_EQ(editor.Save(), TRuleEditorCheck::Empty);
    EXPECT_EQ(list.Row(3), before);
  }
}
