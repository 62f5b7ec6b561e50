#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/CatalogTable.h"

namespace {

using skimbolt::BuildCatalogTable;
using skimbolt::CatalogKey;
using skimbolt::CatalogPieceKind;
using skimbolt::CatalogSource;

std::string Problems(const skimbolt::CatalogTable &table) {
  std::string all;
  for (const auto &p : table.problems) all += p + "\n";
  return all;
}

// Each bad line is reported with its file and line, and the good line after it is
// still read.
TEST(CatalogTable, ReportsMalformedLines) {
  struct Case {
    std::string line;
    std::string problem;  // part of the report
    bool kept;            // the entry is still in the table (as plain text)
  };
  const Case cases[] = {
      {"10 en text", "expected <id>", false},
      {"10\ten", "expected <id>", false},
      {"1a\ten\ttext", "bad id", false},
      {"0\ten\ttext", "bad id", false},
      {"-5\ten\ttext", "bad id", false},
      {"123456789\ten\ttext", "bad id", false},
      {"\ten\ttext", "bad id", false},
      {"10\tde\ttext", "bad language", false},
      {"10\tEN\ttext", "bad language", false},
      {"10\ten\tsee {Foo}", "unknown piece {Foo}", true},
      {"10\ten\tsee {HardwarePage:}", "unknown piece", true},
      {"10\ten\tsee {HardwarePage:a b}", "unknown piece", true},
      {"10\ten\topen { brace", "unterminated", true},
      {"10\ten\tclose } brace", "outside a piece", true},
      {"10\ten\tt\xe9l\xe9", "UTF-8", true},
      {"10\ten\ttwo\tcolumns", "control character", true},
      {"10\ten\tline\r", "carriage return", true},
  };
  for (const Case &c : cases) {
    const std::string content = "# comment\n\n" + c.line + "\n11\ten\tgood\n";
    const auto table = BuildCatalogTable({CatalogSource{"t.txt", content}});
    ASSERT_EQ(table.problems.size(), 1u) << c.line << "\n" << Problems(table);
    EXPECT_NE(table.problems[0].find("t.txt:3: "), std::string::npos) << table.problems[0];
    EXPECT_NE(table.problems[0].find(c.problem), std::string::npos) << table.problems[0];
    EXPECT_EQ(table.entries.count(CatalogKey(10, 0)), c.kept ? 1u : 0u) << c.line;
    EXPECT_EQ(table.entries.count(CatalogKey(11, 0)), 1u) << c.line;
  }
}

TEST(CatalogTable, DuplicateKeysAcrossFiles) {
  const auto table = BuildCatalogTable({CatalogSource{"a.txt", "5\ten\tfirst\n5\tfr\tpremier\n"},
                                        CatalogSource{"b.txt", "6\ten\tother\n5\ten\tsecond\n"}});
  ASSERT_EQ(table.problems.size(), 1u) << Problems(table);
  EXPECT_NE(table.problems[0].find("b.txt:2"), std::string::npos) << table.problems[0];
  EXPECT_NE(table.problems[0].find("a.txt:1"), std::string::npos) << table.problems[0];
  EXPECT_EQ(table.entries.at(CatalogKey(5, 0)).raw, "first");
  EXPECT_EQ(table.entries.at(CatalogKey(5, 1)).raw, "premier");
}

// A name row gives an id the name the code knows it by; a name that would not make an
// identifier, a name or an id named twice and a name without texts are reported with
// the row's place, and the first good name of an id stays.
TEST(CatalogTable, NameRows) {
  struct Case {
    std::string rows;     // name rows added after the texts of ids 5 and 6
    std::string problem;  // part of the one report, or empty for none
    std::string name5;    // the name id 5 ends with, empty for none
  };
  const Case cases[] = {
      {"5\tname\tRecentFilesHeader\n", "", "RecentFilesHeader"},
      {"5\tname\tSite2Caption\n", "", "Site2Caption"},
      {"5\tname\t\n", "bad name", ""},
      {"5\tname\t2Sites\n", "bad name", ""},
      {"5\tname\tRecent_Files\n", "bad name", ""},
      {"5\tname\tRecent Files\n", "bad name", ""},
      {"5\tname\tDup\n6\tname\tDup\n", "duplicate name Dup (first at t.txt:5)", "Dup"},
      {"5\tname\tFirst\n5\tname\tSecond\n", "id 5 named twice (first at t.txt:5)", "First"},
      {"7\tname\tNoText\n", "id 7, which has no text", ""},
  };
  for (const Case &c : cases) {
    const std::string content = "5\ten\tfive\n5\tfr\tcinq\n6\ten\tsix\n6\tfr\tsix\n" + c.rows;
    const auto table = BuildCatalogTable({CatalogSource{"t.txt", content}});
    if (c.problem.empty()) {
      EXPECT_TRUE(table.problems.empty()) << c.rows << Problems(table);
    } else {
      ASSERT_EQ(table.problems.size(), 1u) << c.rows << Problems(table);
      EXPECT_NE(table.problems[0].find(c.problem), std::string::npos) << table.problems[0];
      EXPECT_EQ(table.problems[0].rfind("t.txt:", 0), 0u) << table.problems[0];
    }
    const auto found = table.names.find(5);
    EXPECT_EQ(found == table.names.end() ? std::string() : found->second, c.name5) << c.rows;
    EXPECT_EQ(table.entries.size(), 4u) << c.rows;  // a name row is never a text
  }
  // A name may stand in another file than its id's texts, before them.
  const auto split = BuildCatalogTable(
      {CatalogSource{"names.txt", "9\tname\tLater\n"}, CatalogSource{"texts.txt", "9\ten\tnine\n9\tfr\tneuf\n"}});
  EXPECT_TRUE(split.problems.empty()) << Problems(split);
  EXPECT_EQ(split.names.at(9), "Later");
}

TEST(CatalogTable, SplitsPieces) {
  const auto table = BuildCatalogTable({CatalogSource{
      "p.txt", "1\ten\t\n2\ten\tQuit {ProductName}\n3\tfr\t{Indent}a{CRLF}{LBrace}%s{RBrace}\\n\n"
               "4\ten\t<a href=\"{HardwarePage:ResolutionDlg}\">{ScreenWidth}x{ScreenHeight}</a>\n"}});
  ASSERT_TRUE(table.problems.empty()) << Problems(table);

  EXPECT_TRUE(table.entries.at(CatalogKey(1, 0)).pieces.empty());

  struct Expect {
    int key;
    std::vector<CatalogPieceKind> kinds;
  };
  using K = CatalogPieceKind;
  const Expect expects[] = {
      {CatalogKey(2, 0), {K::Text, K::ProductName}},
      {CatalogKey(3, 1), {K::Indent, K::Text, K::CRLF, K::LBrace, K::Text, K::RBrace, K::Text}},
      {CatalogKey(4, 0), {K::Text, K::HardwarePage, K::Text, K::ScreenWidth, K::Text, K::ScreenHeight, K::Text}},
  };
  for (const Expect &e : expects) {
    const auto &pieces = table.entries.at(e.key).pieces;
    ASSERT_EQ(pieces.size(), e.kinds.size()) << e.key;
    for (std::size_t i = 0; i < pieces.size(); ++i) EXPECT_EQ(pieces[i].kind, e.kinds[i]) << e.key << " #" << i;
  }
  // The backslash-n marker and the placeholder stay literal.
  EXPECT_EQ(table.entries.at(CatalogKey(3, 1)).pieces.back().text, "\\n");
  // The hardware link is resolved in the entry's language and decorated for the component.
  const std::string &link = table.entries.at(CatalogKey(4, 0)).pieces[1].text;
  EXPECT_NE(link.find("/en/"), std::string::npos) << link;
  EXPECT_NE(link.find("CTRL_ResolutionDlg"), std::string::npos) << link;
  EXPECT_EQ(link.find('$'), std::string::npos) << link;
}

}  // namespace
