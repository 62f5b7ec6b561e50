#include <gtest/gtest.h>

#include <string>

#include "analysis/rules/RuleDataFile.h"
#include "text/AnsiText.h"

using namespace skimbolt;

TEST(AnsiText, ConvertsUtf8ToCodePageBytes) {
  struct Case { const char *utf8, *ansi; };
  const Case cases[] = {
      {"plain ascii", "plain ascii"},
      {"D\xc3\xa9tection g\xc3\xa9n\xc3\xa9rique", "D\xe9tection g\xe9n\xe9rique"},
      {"\xc3\xa0 \xc3\xa8 \xc3\xbf", "\xe0 \xe8 \xff"},
      {"\xe2\x82\xac", "\x80"},      // euro sign
      {"\xc5\x93", "\x9c"},          // oe ligature
      {"\xe2\x80\x99", "\x92"},      // right single quotation mark
      {"\xc2\xb5", "\xb5"},          // micro sign (frontier separator)
      {"", ""},
  };
  for (const auto &c : cases) EXPECT_EQ(Utf8ToAnsi(c.utf8), c.ansi) << c.utf8;
}

TEST(AnsiText, RefusesMalformedOrUnmappableText) {
  const char *bad[] = {
      "\xe9t\xe9",         // Latin-1 bytes, not UTF-8
      "abc\xc3",           // truncated two-byte sequence
      "\xe2\x82",          // truncated three-byte sequence
      "\xc0\xaf",          // overlong form
      "\xe0\x80\xaf",      // overlong three-byte form
      "\xed\xa0\x80",      // surrogate
      "\xc3\x28",          // bad continuation byte
      "\xc4\x80",          // U+0100: not in the code page
      "\xc2\x81",          // U+0081: a C1 control, no byte stands for it
      "\xf0\x9f\x98\x80",  // outside the code page
  };
  for (const char *text : bad) EXPECT_THROW(Utf8ToAnsi(text), std::invalid_argument) << text;
}

TEST(RuleDataFile, ReadsRulesWithDefaultsAndExactValues) {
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
  ASSERT_EQ(sections.size(), 3u);
  EXPECT_EQ(sections[0].List, "First");
  EXPECT_EQ(sections[1].List, "Empty");
  EXPECT_TRUE(sections[1].Rows.empty());
  ASSERT_EQ(sections[0].Rows.size(), 1u);
  const TRuleRow &first = sections[0].Rows[0];
  EXPECT_EQ(first.RE, "(?i)a\\tb\tstill the pattern");  // no escaping; later tabs kept
  EXPECT_EQ(first.NAF, "Nom \xe9");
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
  };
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
  const auto entries = ParsePlainListData("# header\n.3dm\r\n\ntext/SGML\n# note\nlast");
  const std::vector<std::string> expected = {".3dm", "text/SGML", "last"};
  EXPECT_EQ(entries, expected);
  EXPECT_THROW(ParsePlainListData("ok\n\xff\n"), ERuleData);
}
