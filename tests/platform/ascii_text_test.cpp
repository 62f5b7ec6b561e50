// The ASCII case helpers' search against its plain definition.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AsciiText.h"

using namespace skimbolt;

// FindNoCaseAscii equals a search of the lower-cased needle in the lower-cased
// text: needles of letters only (no anchor byte), with a non-letter at their
// start, middle or end, longer than the text, empty; matches at the text's
// start and end, overlapping candidates, bytes above 0x7F (never folded).
TEST(AsciiText, FindNoCaseEqualsTheLowerCasedSearch) {
  const std::vector<std::string> needles = {"",   "a",     "ab",       "http-equiv=\"refre", "=\"", "-",
                                            "a-", "-a",    "x=y=",     "\xC3\xA9t\xC3\xA9",  "AbA", "a-a-a",
                                            "Z", "name=\"", "=a=a=a=b"};
  const std::vector<std::string> pieces = {"a", "A", "b", "-", "=", "\"", "x", "y", "HTTP-EQUIV=\"", "refre",
                                           "\xC3\xA9", "\xC3\x89", "Z", "z", "name=\""};
  std::mt19937 random(5);
  int found = 0;
  for (int round = 0; round < 5000; ++round) {
    std::string text;
    for (std::size_t k = random() % 8; k > 0; --k) text += pieces[random() % pieces.size()];
    for (const std::string &needle : needles) {
      const std::size_t expected = LowerAsciiText(text).find(LowerAsciiText(needle));
      found += !needle.empty() && expected != std::string::npos;
      ASSERT_EQ(FindNoCaseAscii(text, needle), expected) << needle << " in " << text;
    }
  }
  EXPECT_GT(found, 3000);  // found and missed needles are both well represented
}
