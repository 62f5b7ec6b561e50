#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/page/AttributeValueReader.h"

namespace skimbolt {
namespace {

std::vector<std::string> Values(std::string_view keyword, std::string_view text) {
  std::vector<std::string> values;
  TAttributeValueReader reader(keyword, text);
  std::string value;
  while (reader.Next(value)) values.push_back(value);
  return values;
}

TEST(AttributeValueReader, ReadsValuesAsTheLinkIntakeDoes) {
  struct Case {
    const char *keyword, *text;
    std::vector<std::string> values;
  };
  const Case cases[] = {
      {"href=", "<a href=\"/Page.html\">", {"/Page.html"}},                      // delimiter, case kept
      {"href=", "<a HREF='x y'>", {"x y"}},                                        // keyword in any case
      {"href=", "<a href=Page.html title=t>", {"Page.html"}},                      // plain value ends at a blank
      {"href=", "<a href=/p\"q>", {"/p"}},                                          // ... or a quote
      {"href=", "<a href=|a b|>", {"a b"}},                                         // any other first character delimits
      {"href=", "<a href=\"unterminated", {"unterminated"}},                       // runs to the end
      {"href=", "<a href=", {""}},                                                  // keyword ends the text
      {"href=", "<link href=\"a\" href=\"b\">", {"a", "b"}},                       // every occurrence, in order
      {"url=", "<meta content=\"5; URL=http://x/\">", {"http://x/"}},               // found inside another value
      {"src=", "<img alt=\"no source\">", {}},
      {"", "<a href=x>", {}},
  };
  for (const Case &c : cases) EXPECT_EQ(Values(c.keyword, c.text), c.values) << c.text;
}

TEST(AttributeValueReader, OverlappingKeywordsAreFoundPastTheFirstTwoCharacters) {
  // After a find the search goes on past the keyword's first two characters:
  // an occurrence overlapping those two is skipped, the next one is read.
  EXPECT_EQ(Values("==", "a===b").size(), 1u);
  EXPECT_EQ(Values("==", "a====b").size(), 2u);
}

}  // namespace
}  // namespace skimbolt
