// The identifiers as one-record lines: escaping and the line layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/im/ImResults.h"
#include "export/ImLines.h"

namespace skimbolt {
namespace {

TEST(ImLines, EscapesSeparatorsAndLineEnds) {
  struct Case {
    std::string text;
    std::string escaped;
  };
  const std::vector<Case> cases = {
      {"plain@example.com", "plain@example.com"},
      {"", ""},
      {"a\tb", "a\\tb"},
      {"a\rb\nc", "a\\rb\\nc"},
      {"back\\slash", "back\\\\slash"},
      // A backslash followed by a letter of an escape must not read as that escape.
      {"\\t", "\\\\t"},
      {"\\\n", "\\\\\\n"},
      {"end\\", "end\\\\"},
      // Other control characters are escaped too, and still read back exactly;
      // a text that looks like an escape keeps its own backslash.
      {std::string("nul\0byte", 8), "nul\\x00byte"},
      {"\x1b]0;title\x07", "\\x1b]0;title\\x07"},
      {"c1 \xC2\x9B raw \x9B", "c1 \\u009b raw \\x9b"},
      {"\\x1b", "\\\\x1b"},
      {"\xB5\xE9|x", "\xB5\xE9|x"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(EscapeImLineField(c.text), c.escaped) << c.escaped;
    EXPECT_EQ(UnescapeImLineField(c.escaped), c.text) << c.escaped;
    const std::string escaped = EscapeImLineField(c.text);
    EXPECT_TRUE(std::none_of(escaped.begin(), escaped.end(), [](char ch) { return ch >= 0 && ch < 0x20; })) << escaped;
  }
}

TEST(ImLines, UnescapeKeepsUnknownAndTrailingBackslashes) {
  EXPECT_EQ(UnescapeImLineField("a\\qb"), "a\\qb");
  EXPECT_EQ(UnescapeImLineField("a\\"), "a\\");
  EXPECT_EQ(UnescapeImLineField("\\\\\\n"), "\\\n");
}

TEST(ImLines, OneLinePerRowInOrderOfAddition) {
  TImResults results;
  results.RecordIm("Zed@Example.com", "http://127.0.0.2/b", kImNetworkMsn);
  results.RecordIm("odd\tname", "http://127.0.0.2/a\\x", kImNetworkSkype);
  results.RecordIm("zed@example.com", "http://127.0.0.2/c", kImNetworkMsn);
  results.RecordIm("zed@example.com", "http://127.0.0.2/c", kImNetworkGtalk);
  results.RecordIm("x", "http://127.0.0.2/d", static_cast<TImNetwork>(9));

  std::ostringstream out;
  WriteImLines(results, out);
  EXPECT_EQ(out.str(),
            "zed@example.com\tmsnim\thttp://127.0.0.2/b|http://127.0.0.2/c\n"
            "odd\\tname\tskype\thttp://127.0.0.2/a\\\\x\n"
            "zed@example.com\tgtalk\thttp://127.0.0.2/c\n"
            "x\t<unknown protocol>\thttp://127.0.0.2/d\n");
}

TEST(ImLines, NoRowsNoLines) {
  TImResults results;
  std::ostringstream out;
  WriteImLines(results, out);
  EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace skimbolt
