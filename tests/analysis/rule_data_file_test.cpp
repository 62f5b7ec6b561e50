/*
 * Tests the rule-data text format read by ParseRuleData and ParsePlainListData. "@" lines set
 * default values for the AU, WB, ML and EN columns, a "[Name]" header opens a list section, and
 * tab-separated code/value lines fill one rule that starts at its RE line. Any malformed line
 * raises ERuleData carrying the number of the line that failed. Plain lists keep one entry per
 * line and drop comments and blank lines.
 */
#include <gtest/gtest.h>

#include <string>

#include "analysis/rules/RuleDataFile.h"

using namespace skimbolt;

TEST(RuleDataFile, ReadsRulesWithDefaultsAndExactValues) {
  // The second list sets its own AU but leaves WB unset, so it shows that a default fills only the
  // columns a rule does not give itself.
  const std::string text =
      "# comment\n"
      "@AU\tauthor\n"
      "@WB\tweb\n"
      "@ML\tmail\n"
      "@EN\t1\n"
      "\n"
      "[First]\n"
      "RE\t(?i)a\\tb\tstill the pattern\n"
      "NAF\tNom \xc3\xa9\n"
      "NAE\tName with trailing blank \n"
      "COF\t-\n"
      "COE\t-\n"
      "AT\tS\r\n"
      "EN\t0\n"
      "[Empty]\n"
      "[Second]\n"
      "RE\tx\n"
      "NAF\t\n"
      "NAE\tn\n"
      "COF\tc\n"
      "COE\tc\n"
      "AT\tG\n"
      "AU\tsomeone else\n";
  const auto sections = ParseRuleData(text);
  // The [Empty] header still produces a section, with no rows, so there are three sections and not
  // two.
  ASSERT_EQ(sections.size(), 3u);
  EXPECT_EQ(sections[0].List, "First");
  EXPECT_EQ(sections[1].List, "Empty");
  EXPECT_TRUE(sections[1].Rows.empty());
  ASSERT_EQ(sections[0].Rows.size(), 1u);
  const TRuleRow &first = sections[0].Rows[0];
  EXPECT_EQ(first.RE, "(?i)a\\tb\tstill the pattern");  // no escaping; later tabs kept
  EXPECT_EQ(first.NAF, "Nom \xc3\xa9");  // kept in UTF-8
  EXPECT_EQ(first.NAE, "Name with trailing blank ");
  EXPECT_EQ(first.AT, "S");  // CR of a CRLF line dropped
  EXPECT_EQ(first.AU, "author");
  EXPECT_EQ(first.EN, "0");  // the rule's value beats the default
  ASSERT_EQ(sections[2].Rows.size(), 1u);
  EXPECT_EQ(sections[2].Rows[0].NAF, "");
  EXPECT_EQ(sections[2].Rows[0].AU, "someone else");
  EXPECT_EQ(sections[2].Rows[0].WB, "web");
}

TEST(RuleDataFile, ReportsMalformedFilesWithTheirLine) {
  const std::string defaults = "@AU\ta\n@WB\tw\n@ML\tm\n@EN\t1\n";  // lines 1-4
  const std::string fullRule = "RE\tp\nNAF\tf\nNAE\te\nCOF\t-\nCOE\t-\nAT\tG\n";
  struct Case { const char *what; std::string text; std::size_t line; };
  const Case cases[] = {
      {"rule outside a list", defaults + fullRule, 5},
      {"unknown column code", defaults + "[L]\n" + fullRule + "XX\tv\n", 12},
      {"lower-case code", defaults + "[L]\nre\tp\n", 6},
      {"missing tab", defaults + "[L]\nRE p\n", 6},
      {"column before RE", defaults + "[L]\nNAF\tf\n", 6},
      {"column set twice", defaults + "[L]\n" + fullRule + "AT\tS\n", 12},
      {"missing column without default", "[L]\n" + fullRule, 2},
      {"list named twice", defaults + "[L]\n[L]\n", 6},
      {"bad list header", defaults + "[L x]\n", 5},
      {"unterminated header", defaults + "[L\n", 5},
      {"bad UTF-8", defaults + "[L]\nRE\t\xe9\n", 6},
      {"truncated UTF-8", defaults + "[L]\nRE\tabc\xc3\n", 6},
      {"surrogate", defaults + "[L]\nRE\t\xed\xa0\x80\n", 6},
  };
  // A case that parses without throwing is recorded as a failure, and the loop goes on to the next
  // case.
  for (const auto &c : cases) {
    try {
      ParseRuleData(c.text);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const ERuleData &e) {
      EXPECT_EQ(e.Line(), c.line) << c.what << ": " << e.what();
    }
  }
}

TEST(RuleDataFile, ReadsPlainLists) {
  // The last entry has no newline and is still read, the CR after ".3dm" is dropped, and the case
  // of "text/SGML" is kept.
  const auto entries = ParsePlainListData("# header\n.3dm\r\n\ntext/SGML\n# note\nlast");
  const std::vector<std::string> expected = {".3dm", "text/SGML", "last"};
  EXPECT_EQ(entries, expected);
  // A line that is not valid UTF-8 makes a plain list fail just as it does a rule file.
  EXPECT_THROW(ParsePlainListData("ok\n\xff\n"), ERuleData);
}
