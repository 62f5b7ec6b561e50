/*
 * Tests TManagedRegEx, a rule list held as ten parallel string columns that can be reached by
 * member, by code or by index, and the functions built on it. These cover column padding and
 * enabled-flag repair, MatchRuleList, which tries enabled rules in order until one matches, and
 * AcceptedByRules, which picks the inclusion or exclusion list by mode. They also cover
 * RefuseInvalidRules, the numbered table of seventeen lists in TRuleLists, the built-in defaults
 * and the redirect update step. The helpers tag every cell with its column code and a rule tag, so
 * any row operation that moves the columns unevenly fails a test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "analysis/rules/DefaultRuleLists.h"
#include "analysis/rules/ManagedRegEx.h"
#include "analysis/rules/RuleListRepair.h"
#include "analysis/rules/RuleLists.h"
#include "analysis/rules/RuleMatching.h"
#include "analysis/rules/RuleValidation.h"
#include "analysis/rules/RuleUpdate.h"
#include "platform/RegExpr.h"

using namespace skimbolt;

namespace {

// A rule whose every column names the rule, so misaligned columns show.
TRuleRow TaggedRow(const std::string &tag) {
  TRuleRow row;
  // Each cell gets "CODE:tag", e.g. tag "a" puts "RE:a" in RE and "EN:a" in EN.
  for (std::size_t c = 0; c < TManagedRegEx::kColumnCount; ++c)
    row[c] = std::string(TManagedRegEx::kColumnCodes[c]) + ":" + tag;
  return row;
}

TManagedRegEx TaggedList(const std::vector<std::string> &tags) {
  TManagedRegEx list;
  for (const auto &tag : tags) list.AddRow(TaggedRow(tag));
  return list;
}

// The tags of the rules in order; fails the test when a row's columns disagree.
std::vector<std::string> Tags(const TManagedRegEx &list) {
  std::vector<std::string> out;
  for (std::size_t r = 0; r < list.RowCount(); ++r) {
    // substr(3) strips the three characters "RE:" and leaves the tag, and every other column of
    // the row is then checked against that tag.
    const std::string tag = list.RE[r].substr(3);
    for (std::size_t c = 0; c < TManagedRegEx::kColumnCount; ++c)
      EXPECT_EQ(list.Column(c).at(r), std::string(TManagedRegEx::kColumnCodes[c]) + ":" + tag)
          << "row " << r << " column " << TManagedRegEx::kColumnCodes[c];
    out.push_back(tag);
  }
  return out;
}

struct Rule {
  // Only RE, AT and EN are set by RuleList, so every other column keeps the TRuleRow default. The
  // kind is "G" unless a case gives one.
  std::string pattern, enabled, kind = "G";
};
TManagedRegEx RuleList(const std::vector<Rule> &rules) {
  TManagedRegEx list;
  for (const auto &r : rules) {
    TRuleRow row;
    row.RE = r.pattern;
    row.AT = r.kind;
    row.EN = r.enabled;
    list.AddRow(row);
  }
  return list;
}

// This pattern does not compile, so reaching its rule raises an error, which shows whether the
// rule was evaluated.
const char *kBadPattern = "(?ig)([unclosed";

}  // namespace

// ---------------------------------------------------------------- columns and rows

TEST(ManagedRegEx, ColumnsByCodeAndIndexAreTheSameObjects) {
  TManagedRegEx list;
  // The order follows kColumnCodes, from index 0 (RE) to index 9 (EN).
  const std::vector<std::vector<std::string> *> members = {
      &list.RE, &list.NAF, &list.NAE, &list.COF, &list.COE,
      &list.AT, &list.AU,  &list.WB,  &list.ML,  &list.EN};
  for (std::size_t i = 0; i < TManagedRegEx::kColumnCount; ++i) {
    const std::string_view code = TManagedRegEx::kColumnCodes[i];
    EXPECT_EQ(&list.Column(i), members[i]) << code;
    EXPECT_EQ(&list.Column(code), members[i]) << code;
    EXPECT_EQ(TManagedRegEx::ColumnIndex(code), static_cast<int>(i));
  }
  // Code lookup is case-sensitive, so "re" is not found.
  EXPECT_EQ(TManagedRegEx::ColumnIndex("re"), -1);
  EXPECT_THROW(list.Column("XX"), std::out_of_range);
  // Index 10 is one past the last of the ten columns.
  EXPECT_THROW(list.Column(std::size_t{10}), std::out_of_range);
}

TEST(ManagedRegEx, RowOperationsMoveAllTenColumnsTogether) {
  struct Case {
    const char *name;
    std::function<void(TManagedRegEx &)> op;
    std::vector<std::string> expected;
  };
  // Each case starts from a fresh list a,b,c,d. MoveRow(0,2) takes out "a" and reinserts it at
  // index 2, giving b,c,a,d. InsertRow at 4, equal to the row count, appends.
  const Case cases[] = {
      {"add", [](TManagedRegEx &l) { l.AddRow(TaggedRow("x")); }, {"a", "b", "c", "d", "x"}},
      {"insert at front", [](TManagedRegEx &l) { l.InsertRow(0, TaggedRow("x")); },
       {"x", "a", "b", "c", "d"}},
      {"insert inside", [](TManagedRegEx &l) { l.InsertRow(2, TaggedRow("x")); },
       {"a", "b", "x", "c", "d"}},
      {"insert at end", [](TManagedRegEx &l) { l.InsertRow(4, TaggedRow("x")); },
       {"a", "b", "c", "d", "x"}},
      {"delete first", [](TManagedRegEx &l) { l.DeleteRow(0); }, {"b", "c", "d"}},
      {"delete last", [](TManagedRegEx &l) { l.DeleteRow(3); }, {"a", "b", "c"}},
      {"move down", [](TManagedRegEx &l) { l.MoveRow(0, 2); }, {"b", "c", "a", "d"}},
      {"move up", [](TManagedRegEx &l) { l.MoveRow(3, 1); }, {"a", "d", "b", "c"}},
      {"move in place", [](TManagedRegEx &l) { l.MoveRow(1, 1); }, {"a", "b", "c", "d"}},
      {"exchange", [](TManagedRegEx &l) { l.ExchangeRows(1, 2); }, {"a", "c", "b", "d"}},
      {"copy", [](TManagedRegEx &l) { EXPECT_EQ(l.CopyRow(1), 4u); }, {"a", "b", "c", "d", "b"}},
      {"set", [](TManagedRegEx &l) { l.SetRow(3, TaggedRow("x")); }, {"a", "b", "c", "x"}},
      {"clear", [](TManagedRegEx &l) { l.Clear(); }, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    TManagedRegEx list = TaggedList({"a", "b", "c", "d"});
    c.op(list);
    EXPECT_EQ(Tags(list), c.expected);
    // After every operation, all ten columns must still have RowCount entries.
    for (std::size_t col = 0; col < TManagedRegEx::kColumnCount; ++col)
      EXPECT_EQ(list.Column(col).size(), list.RowCount()) << TManagedRegEx::kColumnCodes[col];
  }
}

TEST(ManagedRegEx, RowIndexesOutOfRangeThrow) {
  // With two rows, index 2 is rejected everywhere, but InsertRow accepts 2 as an append, so 3 is
  // the first index it rejects. Cell takes the column first, then the row. None of the failed
  // calls may change the list.
  TManagedRegEx list = TaggedList({"a", "b"});
  EXPECT_THROW(list.InsertRow(3, TaggedRow("x")), std::out_of_range);
  EXPECT_THROW(list.DeleteRow(2), std::out_of_range);
  EXPECT_THROW(list.MoveRow(0, 2), std::out_of_range);
  EXPECT_THROW(list.ExchangeRows(2, 0), std::out_of_range);
  EXPECT_THROW(list.CopyRow(2), std::out_of_range);
  EXPECT_THROW(list.Row(2), std::out_of_range);
  EXPECT_THROW(list.Cell(0, 2), std::out_of_range);
  EXPECT_EQ(Tags(list), (std::vector<std::string>{"a", "b"}));
}

// A list loaded with columns of different lengths: reading it must not crash
// and editing it must not shift any column against the others.
class ShortColumns : public ::testing::Test {
 protected:
  void SetUp() override {
    // There are three rules, NAE has only one entry and EN has two entries beyond the rules.
    list.RE = {"p0", "p1", "p2"};
    list.NAE = {"n0"};
    list.EN = {"0", "1", "1", "x3", "x4"};  // rows beyond the rules
    // AT, NAF, COF, COE, AU, WB, ML are empty.
  }
  TManagedRegEx list;
};

TEST_F(ShortColumns, ReadersSeeFillersForMissingCells) {
  // A missing text cell reads as "" and a missing AT cell reads as "U", and no access throws.
  const TRuleRow row = list.Row(2);
  EXPECT_EQ(row.RE, "p2");
  EXPECT_EQ(row.NAE, "");
  EXPECT_EQ(row.AT, "U");
  EXPECT_EQ(row.EN, "1");
  // Column 2 is NAE, row 0.
  EXPECT_EQ(list.Cell(2, 0), "n0");
}

TEST_F(ShortColumns, PadRuleColumnsFillsUpToTheRulesAndTruncatesNothing) {
  // It returns true when it padded a column. Every column is brought up to the three rules, EN
  // keeps its five entries, and a second call returns false because there is nothing left to pad.
  EXPECT_TRUE(PadRuleColumns(list));
  for (std::size_t c = 0; c < TManagedRegEx::kColumnCount; ++c) {
    // Index 9 is EN, the only column longer than the rules.
    const std::size_t expected = c == 9 ? 5 : 3;
    EXPECT_EQ(list.Column(c).size(), expected) << TManagedRegEx::kColumnCodes[c];
  }
  EXPECT_EQ(list.NAE, (std::vector<std::string>{"n0", "", ""}));
  EXPECT_EQ(list.AT, (std::vector<std::string>{"U", "U", "U"}));
  EXPECT_EQ(list.EN, (std::vector<std::string>{"0", "1", "1", "x3", "x4"}));
  EXPECT_FALSE(PadRuleColumns(list));
}

TEST_F(ShortColumns, EditsKeepRowsAlignedAndExtraFlagsBehind) {
  TRuleRow added;
  added.RE = "p3";
  added.NAE = "n3";
  added.AT = "G";
  added.EN = "0";
  // The new rule's EN entry goes in at rule index 3, ahead of "x3" and "x4", so the extra flags
  // stay behind the rules.
  list.AddRow(added);
  ASSERT_EQ(list.RowCount(), 4u);
  EXPECT_EQ(list.Row(3), added);
  EXPECT_EQ(list.EN, (std::vector<std::string>{"0", "1", "1", "0", "x3", "x4"}));
  // Deleting row 0 removes the first entry of every column, including the padded NAE, whose "" now
  // sits at index 0, and EN's "0".
  list.DeleteRow(0);
  EXPECT_EQ(list.Row(2), added);
  EXPECT_EQ(list.NAE[0], "");
  EXPECT_EQ(list.EN, (std::vector<std::string>{"1", "1", "0", "x3", "x4"}));
}

// ---------------------------------------------------------------- normalisation

TEST(NormaliseRuleList, RepairsTheEnabledColumn) {
  struct Case {
    const char *name;
    std::size_t rules;
    std::vector<std::string> kinds, enabled, expected;
  };
  // EN is padded with "1" up to the rule count. A rule whose AT is exactly "S" gets "1" whatever
  // it stored, and other rules keep their stored flag, even a non-numeric one. Entries beyond the
  // rules are never touched. A rule with no AT entry is not a system rule, and an empty list keeps
  // its stored flags.
  const Case cases[] = {
      {"single stored 0 over three rules", 3, {"G", "G", "G"}, {"0"}, {"0", "1", "1"}},
      {"no stored flags", 2, {"G", "U"}, {}, {"1", "1"}},
      {"disabled system rule re-enabled", 3, {"S", "G", "S"}, {"0", "0", "false"}, {"1", "0", "1"}},
      {"only exact S counts", 3, {"s", " S", "SS"}, {"0", "0", "0"}, {"0", "0", "0"}},
      {"extra rows kept", 1, {"G"}, {"0", "0", "junk"}, {"0", "0", "junk"}},
      {"extra rows of a system rule kept", 1, {"S"}, {"0", "0"}, {"1", "0"}},
      {"short kind column", 2, {"S"}, {"0", "0"}, {"1", "0"}},
      {"empty list", 0, {}, {"0"}, {"0"}},
  };
  for (const auto &c : cases) {
    TManagedRegEx list;
    list.RE.assign(c.rules, "(?i)x");
    list.AT = c.kinds;
    list.EN = c.enabled;
    NormaliseRuleList(list);
    EXPECT_EQ(list.EN, c.expected) << c.name;
    // AT itself is never changed by the repair.
    EXPECT_EQ(list.AT, c.kinds) << c.name;
  }
}

// ---------------------------------------------------------------- matching

TEST(MatchRuleList, AnswersFromEnabledRulesOnly) {
  struct Case {
    const char *name;
    std::vector<Rule> rules;
    std::string text;
    bool expected;
  };
  // Patterns are searched anywhere in the text unless they are anchored. A rule takes part only
  // when its EN is exactly "1", and AT plays no part in matching.
  const Case cases[] = {
      {"empty list", {}, "anything", false},
      {"match anywhere in the text", {{"(?i)needle", "1"}}, "hay NEEDLE stack", true},
      {"anchored pattern", {{"^needle", "1"}}, "hay needle", false},
      {"no rule matches", {{"alpha", "1"}, {"beta", "1"}}, "gamma", false},
      {"disabled rule skipped", {{"gamma", "0"}}, "gamma", false},
      {"later enabled rule still answers", {{"gamma", "0"}, {"gam", "1"}}, "gamma", true},
      {"flag must be exactly 1", {{"g", "1 "}, {"g", "true"}, {"g", ""}, {"g", "01"}}, "g", false},
      {"kind plays no part", {{"g", "1", "X"}}, "g", true},
      {"all rules disabled", {{"a", "0"}, {"b", "0"}}, "ab", false},
  };
  for (const auto &c : cases) EXPECT_EQ(MatchRuleList(c.text, RuleList(c.rules)), c.expected) << c.name;
}

TEST(MatchRuleList, FirstMatchStopsBeforeLaterRules) {
  // A pattern that does not compile raises when its rule is reached, so it
  // shows whether the rules after the first match are evaluated.
  EXPECT_TRUE(MatchRuleList("abc", RuleList({{"b", "1"}, {kBadPattern, "1"}})));
  EXPECT_THROW(MatchRuleList("abc", RuleList({{"x", "1"}, {kBadPattern, "1"}})), ERegExpr);
  EXPECT_FALSE(MatchRuleList("abc", RuleList({{kBadPattern, "0"}})));
}

TEST(MatchRuleList, FailingRuleGoesToTheSinkWithItsNameAndTheListGoesOn) {
  // With a sink, the failing rule is reported with its row, English name, pattern and a
  // non-negative position, and the remaining rules still run, so "c$" matches. Without a sink, the
  // same failure is thrown as ERuleFailure.
  struct Sink final : IRuleFailureSink {
    void RuleFailed(const TRuleFailure &failure) override { failures.push_back(failure); }
    std::vector<TRuleFailure> failures;
  };
  TManagedRegEx list = RuleList({{"x", "1"}, {kBadPattern, "1"}, {"c$", "1"}});
  list.NAE[1] = "Unclosed";
  Sink sink;
  EXPECT_TRUE(MatchRuleList("abc", list, &sink));
  ASSERT_EQ(sink.failures.size(), 1u);
  EXPECT_EQ(sink.failures[0].Row, 1u);
  EXPECT_EQ(sink.failures[0].NameEnglish, "Unclosed");
  EXPECT_EQ(sink.failures[0].Pattern, kBadPattern);
  EXPECT_GE(sink.failures[0].Position, 0);
  try {
    MatchRuleList("abc", list);
    ADD_FAILURE() << "no failure thrown";
  } catch (const ERuleFailure &error) {
    EXPECT_EQ(error.Failure().NameEnglish, "Unclosed");
  }
}

TEST(RefuseInvalidRules, DisablesAndNamesEveryEnabledRuleThatDoesNotCompile) {
  TRuleLists lists;
  // Only enabled rules are compiled, so the disabled "[" is not refused. Each refused rule gets EN
  // "0", and a second call finds nothing to refuse. BlackList is list 3 in the table.
  lists.BlackList = RuleList({{"ok", "1"}, {"((", "1"}, {"[", "0"}});
  lists.IMInclusion = RuleList({{kBadPattern, "1"}});
  const auto refused = RefuseInvalidRules(lists);
  ASSERT_EQ(refused.size(), 2u);
  EXPECT_EQ(refused[0].List, 3);
  EXPECT_EQ(refused[0].ListMember, "BlackList");
  EXPECT_EQ(refused[0].Failure.Row, 1u);
  EXPECT_EQ(refused[1].ListMember, "IMInclusion");
  EXPECT_EQ(lists.BlackList.EN, (std::vector<std::string>{"1", "0", "0"}));
  EXPECT_EQ(lists.IMInclusion.EN, std::vector<std::string>{"0"});
  EXPECT_TRUE(RefuseInvalidRules(lists).empty());
}

// Rule 1 has no EN entry, so it counts as disabled until a "1" is added for it.
TEST(MatchRuleList, ShortEnabledColumnSkipsTheRule) {
  TManagedRegEx list;
  list.RE = {"abc", "b"};
  list.EN = {"0"};
  EXPECT_FALSE(MatchRuleList("abc", list));
  list.EN.push_back("1");
  EXPECT_TRUE(MatchRuleList("abc", list));
}

// Mode 1 accepts only when the inclusion list matches, and mode 2 accepts only when the exclusion
// list does not. Any other mode accepts without consulting either list, which the broken list
// proves because it never throws.
TEST(AcceptedByRules, ModesSelectTheListAndTheAnswer) {
  const TManagedRegEx matches = RuleList({{"(?i)target", "1"}});
  const TManagedRegEx misses = RuleList({{"(?i)other", "1"}});
  const TManagedRegEx disabled = RuleList({{"(?i)target", "0"}});
  const TManagedRegEx empty;
  const TManagedRegEx broken = RuleList({{kBadPattern, "1"}});  // must never be consulted
  struct Case {
    int mode;
    const TManagedRegEx &inclusion;
    const TManagedRegEx &exclusion;
    bool expected;
  };
  const Case cases[] = {
      {0, broken, broken, true},
      {7, broken, broken, true},
      {-1, broken, broken, true},
      {3, broken, broken, true},
      {1, matches, broken, true},
      {1, misses, broken, false},
      {1, empty, broken, false},
      {1, disabled, broken, false},
      {2, broken, matches, false},
      {2, broken, misses, true},
      {2, broken, empty, true},
      {2, broken, disabled, true},
  };
  for (const auto &c : cases) {
    bool accepted = false;
    EXPECT_NO_THROW(accepted = AcceptedByRules(c.mode, "the Target text", c.inclusion, c.exclusion))
        << "mode " << c.mode;
    EXPECT_EQ(accepted, c.expected) << "mode " << c.mode;
  }
}

// Rules run on UTF-8 text: a case-insensitive rule folds accented and
// non-Latin letters, with any rule kind, in any list and either mode, and a
// stray byte of a page never makes a rule fail.
TEST(MatchRuleList, AccentedTextFoldsWithEveryRuleKind) {
  struct Case {
    const char *pattern;
    std::string text;
    bool matches;
  };
  const Case cases[] = {
      {"(?i)\xC3\xA9lodie", "xmpp:\xC3\x89LODIE@example.org", true},      // "élodie" finds "ÉLODIE"
      {"\xC3\xA9lodie", "xmpp:\xC3\x89LODIE@example.org", false},         // without i it does not
      {"(?ig)^http://soci\xC3\xA9t\xC3\xA9\\.fr/", "HTTP://SOCI\xC3\x89T\xC3\x89.FR/page", true},
      {"(?i-g)\xD0\xB4.\xD0\xBC", "\xD0\x94\xD0\x9E\xD0\x9C", true},           // "д.м" finds "ДОМ"
      {"(?i)^\\w+$", "\xC3\xA9t\xC3\xA9", false},                        // \w stays ASCII
      {"(?i)caf\xC3\xA9", "CAF\xE9 and CAF\xC3\x89", true},                // a stray byte first
      {"(?i)\xC3\xA0", "\xC3\x80", true},                                  // "à" finds "À"
  };
  // Each pattern is checked for every kind in three ways: by a direct match, as the sole inclusion
  // rule in mode 1, and, negated, as the sole exclusion rule in mode 2.
  for (const char *kind : {"S", "G", "U", "C"}) {
    for (const auto &c : cases) {
      TManagedRegEx list;
      TRuleRow row;
      row.RE = c.pattern;
      row.AT = kind;
      row.EN = "1";
      list.AddRow(row);
      const TManagedRegEx empty;
      const std::string label = std::string(c.pattern) + " kind " + kind + " on " + c.text;
      EXPECT_EQ(MatchRuleList(c.text, list), c.matches) << label;
      EXPECT_EQ(AcceptedByRules(1, c.text, list, empty), c.matches) << label;
      EXPECT_EQ(AcceptedByRules(2, c.text, empty, list), !c.matches) << label;
    }
  }
}

// ---------------------------------------------------------------- the list table

TEST(RuleListTable, NumbersMembersAndStorage) {
  // Numbers 1 to 17 map to 17 distinct members, and a list is stored exactly when its SubKey is
  // non-empty. Numbers 0 and 18 lie outside the table and throw.
  TRuleLists lists;
  std::set<const TManagedRegEx *> distinct;
  std::set<int> stored;
  for (int n = 1; n <= TRuleLists::kRuleListCount; ++n) {
    const TRuleListInfo &info = RuleListInfo(n);
    EXPECT_EQ(info.Number, n);
    EXPECT_EQ(&lists.List(n), &(lists.*info.List)) << info.Member;
    distinct.insert(&lists.List(n));
    EXPECT_EQ(info.Stored(), !info.SubKey.empty()) << info.Member;
    if (info.Stored()) stored.insert(n);
  }
  EXPECT_EQ(distinct.size(), 17u);
  EXPECT_EQ(stored, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 11, 12}));
  EXPECT_THROW(lists.List(0), std::out_of_range);
  EXPECT_THROW(lists.List(18), std::out_of_range);
  EXPECT_EQ(RuleListInfo(3).Action, "RBlackList");
  EXPECT_EQ(RuleListInfo(12).CaptionId, 3239);
}

TEST(RuleListTable, WalkerAndScannerListsSitUnderTheOppositeSubKey) {
  EXPECT_EQ(RuleListInfo(4).SubKey, "\\InclusionList");  // walker exclusion
  EXPECT_EQ(RuleListInfo(5).SubKey, "\\ExclusionList");  // walker inclusion
  EXPECT_EQ(RuleListInfo(6).SubKey, "\\InclusionList");  // scanner exclusion
  EXPECT_EQ(RuleListInfo(7).SubKey, "\\ExclusionList");  // scanner inclusion
  // Base tells the walker lists from the scanner lists that share the same subkey names.
  EXPECT_EQ(RuleListInfo(4).Base, TRuleListBase::WalkingOptions);
  EXPECT_EQ(RuleListInfo(6).Base, TRuleListBase::ScanningOptions);
  EXPECT_EQ(RuleListInfo(11).SubKey, "\\IMExclusionList");
  EXPECT_EQ(RuleListInfo(12).SubKey, "\\IMInclusionList");
}

// ---------------------------------------------------------------- built-in lists

class BuiltInLists : public ::testing::Test {
 protected:
  // Each test starts from a freshly built set of lists.
  void SetUp() override { BuildDefaultRuleLists(lists); }
  TRuleLists lists;
};

TEST_F(BuiltInLists, HoldTheShippedNumberOfRules) {
  // The counts are indexed by list number minus one, e.g. expected[2] is 13 for list 3, BlackList.
  const std::size_t expected[17] = {1, 1, 13, 0, 0, 0, 0, 2, 7, 0, 0, 0, 0, 0, 4, 3, 3};
  for (int n = 1; n <= 17; ++n) {
    const TManagedRegEx &list = lists.List(n);
    EXPECT_EQ(list.RowCount(), expected[n - 1]) << RuleListInfo(n).Member;
    for (std::size_t c = 0; c < TManagedRegEx::kColumnCount; ++c)
      EXPECT_EQ(list.Column(c).size(), list.RowCount())
          << RuleListInfo(n).Member << " " << TManagedRegEx::kColumnCodes[c];
  }
  // MimeTypes and Extensions are plain string vectors, not rule lists.
  EXPECT_EQ(lists.MimeTypes.size(), 20u);
  EXPECT_EQ(lists.Extensions.size(), 82u);
}

TEST_F(BuiltInLists, EveryRuleCarriesTheAuthorBlockAndIsEnabled) {
  for (int n = 1; n <= 17; ++n) {
    const TManagedRegEx &list = lists.List(n);
    for (std::size_t r = 0; r < list.RowCount(); ++r) {
      SCOPED_TRACE(std::string(RuleListInfo(n).Member) + " row " + std::to_string(r));
      // Every built-in rule carries the same author, a web link and a mail value with "@", is
      // enabled and has kind S or G. Both comments are non-empty and the pattern is
      // case-insensitive.
      EXPECT_EQ(list.AU[r], "Drenholt");
      EXPECT_NE(list.WB[r].find("<a href=\"https://www.tarnwick.com\""), std::string::npos);
      EXPECT_NE(list.ML[r].find('@'), std::string::npos);
      EXPECT_EQ(list.EN[r], "1");
      EXPECT_TRUE(list.AT[r] == "S" || list.AT[r] == "G") << list.AT[r];
      EXPECT_FALSE(list.COF[r].empty());
      EXPECT_FALSE(list.COE[r].empty());
      // rfind(x, 0) == 0 is a starts-with test.
      EXPECT_EQ(list.RE[r].rfind("(?i", 0), 0u) << list.RE[r];
    }
  }
}

TEST_F(BuiltInLists, KeepTheShippedTextsExactly) {
  // The expected texts are exact, including the trailing blank of BlackList.NAE[4].
  EXPECT_EQ(lists.RedirectFinder.RE[0],
            "(?ig)((url|link|lnk|uri)=(http://|https://|[a-zA-Z\\d])[\\w\\-\\./]+)");
  EXPECT_EQ(lists.RedirectFinder.NAF[0], "Détection générique");
  EXPECT_EQ(lists.RedirectFinder.AT[0], "S");
  EXPECT_EQ(lists.RedirectCleaner.RE[0], "(?ig)((\\?|\\&|\\&amp;)*(url|link|lnk|uri)=)");
  EXPECT_EQ(lists.BlackList.RE[0], "(?ig)referer");
  EXPECT_EQ(lists.BlackList.COF[0],
            "Il ne s'agit pas à proprement parler d'un site ou d'un domaine mais d'un "
            "paramètre utilisé lors de la détection du référant");
  EXPECT_EQ(lists.BlackList.NAE[4], "World Wide Web Consortium ");
  EXPECT_EQ(lists.BlackList.RE[12], "(?ig)paypal\\.");
  EXPECT_EQ(lists.MailExclusion.RE[4], "(?ig)\\-submission(s)??@");
  EXPECT_EQ(lists.DotFinder.NAF[1], "Point \"dot\" (anglais)");
  EXPECT_EQ(lists.AtFinder.NAE[2], "Arobase \"chez\" (french)");
  EXPECT_EQ(lists.Mail.COE[1], "Warning : must be extremely cpu consuming.");
  EXPECT_EQ(lists.MimeTypes.front(), "application/atom+xml");
  EXPECT_EQ(lists.MimeTypes[15], "text/SGML");
  EXPECT_EQ(lists.MimeTypes.back(), "text/xml-external-parsed-entity");
  EXPECT_EQ(lists.Extensions.front(), ".3dm");
  EXPECT_EQ(lists.Extensions.back(), ".zip");
}

TEST_F(BuiltInLists, OnlyTheFirstTwoBlackListRulesAreSystemRules) {
  // Rows 0 and 1 must be "S" and every later row "G".
  for (std::size_t r = 0; r < lists.BlackList.RowCount(); ++r)
    EXPECT_EQ(lists.BlackList.AT[r], r < 2 ? "S" : "G") << r;
}

TEST_F(BuiltInLists, PlainListsAreWellFormed) {
  std::set<std::string> seen;
  for (const auto &ext : lists.Extensions) {
    EXPECT_EQ(ext.front(), '.') << ext;
    // A duplicate shows up when the set insert reports the entry already present.
    EXPECT_TRUE(seen.insert(ext).second) << "duplicate " << ext;
  }
  for (const auto &mime : lists.MimeTypes) EXPECT_NE(mime.find('/'), std::string::npos) << mime;
}

TEST_F(BuiltInLists, EveryPatternCompiles) {
  // The update step runs first, so the patterns it appends are compiled too.
  RunRuleUpdateStep(lists);  // the update pair too
  for (int n = 1; n <= 17; ++n)
    for (const std::string &pattern : lists.List(n).RE) {
      TRegExpr engine(pattern);
      EXPECT_NO_THROW(engine.Compile()) << RuleListInfo(n).Member << ": " << pattern;
    }
}

TEST_F(BuiltInLists, RulesMatchWhatTheyAreMeantTo) {
  struct Case {
    int list;
    const char *text;
    bool expected;
  };
  // The list numbers used are 1 RedirectFinder, 2 RedirectCleaner, 3 BlackList, 8 Mail, 9
  // MailExclusion, 15, 16 DotFinder and 17 AtFinder. Each case that expects false is a near miss,
  // such as a query key not in the pattern or a plain "@" for an "at" finder.
  const Case cases[] = {
      {1, "http://a.example/go.php?url=http://b.example/x", true},
      {1, "http://a.example/go.php?LINK=b.example/x", true},
      {1, "http://a.example/go.php?id=3", false},
      {2, "?url=", true},
      {2, "&amp;lnk=", true},
      {2, "?id=", false},
      {3, "http://www.example.com/page.php?referer=http://a.example/", true},
      {3, "http://www.example.com/javascript:void(0)", true},
      {3, "http://logv3.xiti.com/hit.xiti?s=1", true},
      {3, "http://www.webrankinfo.com/", true},
      {3, "http://www.w3.org/TR/html4/", true},
      {3, "http://www.w3schools.com/", false},
      {3, "http://images.websnapr.com/?url=x", true},
      {3, "http://fr.wikipedia.org/wiki/Accueil", true},
      {3, "http://www.wikipedia-fan.example/", false},
      {3, "http://www.phpbb.com/", true},
      {3, "http://creativecommons.org/licenses/by/2.0/", true},
      {3, "http://www.mappy.com/", true},
      {3, "http://www.gnu.org/licenses/gpl.html", true},
      {3, "http://www.acop.com/", true},
      {3, "HTTPS://WWW.PAYPAL.COM/cgi-bin/webscr", true},
      {3, "http://www.example.com/contact.html", false},
      {8, "write to john.doe@example.com today", true},
      {8, "write to john dot doe at example dot com today", true},
      {8, "no address in here", false},
      {9, "news-subscribe@lists.example.org", true},
      {9, "news-unsubscribe@lists.example.org", true},
      {9, "news-owner@lists.example.org", true},
      {9, "news-request@lists.example.org", true},
      {9, "news-submissions@lists.example.org", true},
      {9, "news-user@lists.example.org", true},
      {9, "news-help@lists.example.org", true},
      {9, "john@example.org", false},
      {15, "john (pas de spam) doe", true},
      {15, "john.no-spam.doe", true},
      {15, "john _sp@m_ doe", true},
      {15, "john.doe@example.org", false},
      {16, "john . doe", true},
      {16, "john [dot] doe", true},
      {16, "john (point) doe", true},
      {16, "john.doe", false},
      {16, "dotcom", false},
      {17, "john @ example", true},
      {17, "john [at] example", true},
      {17, "john (chez) example", true},
      {17, "john@example", false},
      {17, "catalog", false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(MatchRuleList(c.text, lists.List(c.list)), c.expected)
        << RuleListInfo(c.list).Member << ": " << c.text;
}

TEST_F(BuiltInLists, RebuildingRestoresTheDefaultsInPlace) {
  const std::vector<std::string> *finderPatterns = &lists.RedirectFinder.RE;
  // The edits below are all undone by the rebuild: the removed finder row comes back, the added
  // rule goes away and the extra extension is dropped.
  lists.RedirectFinder.DeleteRow(0);
  lists.BlackList.AddRow(TaggedRow("user"));
  lists.Extensions.push_back(".new");
  BuildDefaultRuleLists(lists);
  EXPECT_EQ(&lists.RedirectFinder.RE, finderPatterns);
  EXPECT_EQ(lists.RedirectFinder.RowCount(), 1u);
  EXPECT_EQ(lists.BlackList.RowCount(), 13u);
  EXPECT_EQ(lists.Extensions.size(), 82u);
}

TEST(ProgramRuleLists, OneInstanceRebuiltInPlace) {
  // ProgramRuleLists returns the same instance on every call. BuildDefaultRuleLists() with no
  // argument rebuilds that shared instance, which undoes the Clear and leaves it at its defaults
  // for later tests.
  TRuleLists &program = ProgramRuleLists();
  EXPECT_EQ(&program, &ProgramRuleLists());
  EXPECT_EQ(program.BlackList.RowCount(), 13u);
  program.BlackList.Clear();
  BuildDefaultRuleLists();
  EXPECT_EQ(&program, &ProgramRuleLists());
  EXPECT_EQ(program.BlackList.RowCount(), 13u);
}

// ---------------------------------------------------------------- update step

TEST_F(BuiltInLists, UpdateStepAppendsThePairOnce) {
  const std::string finder = "(?ig)(redir=(http://|https://|[a-zA-Z\\d])[\\w\\-\\./]+)";
  const std::string cleaner = "(?ig)((\\?|\\&|\\&amp;)*redir=)";
  // The step appends one finder rule and one cleaner rule and returns 2, the number added. The new
  // rows copy their comments from row 0 and are kind "G" and enabled. A second run finds both
  // patterns present and adds nothing.
  EXPECT_EQ(RunRuleUpdateStep(lists), 2);
  ASSERT_EQ(lists.RedirectFinder.RowCount(), 2u);
  ASSERT_EQ(lists.RedirectCleaner.RowCount(), 2u);
  EXPECT_EQ(lists.RedirectFinder.RE[1], finder);
  EXPECT_EQ(lists.RedirectCleaner.RE[1], cleaner);
  EXPECT_EQ(lists.RedirectFinder.NAE[1], "Specific finder #1");
  EXPECT_EQ(lists.RedirectCleaner.NAF[1], "Nettoyeur spécialisé #1");
  EXPECT_EQ(lists.RedirectFinder.COE[1], lists.RedirectFinder.COE[0]);
  EXPECT_EQ(lists.RedirectCleaner.COF[1], lists.RedirectCleaner.COF[0]);
  EXPECT_EQ(lists.RedirectFinder.AT[1], "G");
  EXPECT_EQ(lists.RedirectCleaner.EN[1], "1");
  EXPECT_TRUE(MatchRuleList("http://a.example/r.php?redir=http://b.example/", lists.RedirectFinder));

  EXPECT_EQ(RunRuleUpdateStep(lists), 0);
  EXPECT_EQ(lists.RedirectFinder.RowCount(), 2u);
  EXPECT_EQ(lists.RedirectCleaner.RowCount(), 2u);
}

TEST_F(BuiltInLists, UpdateStepTestsFinderAndCleanerSeparately) {
  RunRuleUpdateStep(lists);
  // Presence is tested per list by pattern, whatever the EN flag. Removing only the finder brings
  // back only the finder, so the step returns 1 and the cleaner keeps its "0".
  lists.RedirectFinder.DeleteRow(1);  // the user removed only the update finder
  lists.RedirectCleaner.EN[1] = "0";  // and disabled the cleaner: still present
  EXPECT_EQ(RunRuleUpdateStep(lists), 1);
  EXPECT_EQ(lists.RedirectFinder.RowCount(), 2u);
  EXPECT_EQ(lists.RedirectCleaner.RowCount(), 2u);
  EXPECT_EQ(lists.RedirectCleaner.EN[1], "0");
}

TEST_F(BuiltInLists, UpdateStepLeavesOtherListsAlone) {
  RunRuleUpdateStep(lists);
  TRuleLists fresh;
  BuildDefaultRuleLists(fresh);
  // Lists 3 to 17 must keep the same RE column as a fresh build.
  for (int n = 3; n <= 17; ++n)
    EXPECT_EQ(lists.List(n).RE, fresh.List(n).RE) << RuleListInfo(n).Member;
}
