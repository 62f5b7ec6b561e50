#include <gtest/gtest.h>

#include <random>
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

// The plain reading: a fresh search for the end of every value. The reader
// keeps the last end found per delimiter byte instead; both must agree.
std::vector<std::string> PlainValues(std::string_view keyword, std::string_view text) {
  std::vector<std::string> values;
  std::string lower(text);
  for (char &c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  for (std::size_t at = lower.find(keyword); at != std::string::npos; at = lower.find(keyword, at + 2)) {
    const std::size_t after = at + keyword.size();
    std::string value;
    if (after < lower.size()) {
      const char c = lower[after];
      std::size_t start = after, end;
      if (c == '/' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')) {
        end = lower.find_first_of(" \"'>", after);
      } else {
        start = after + 1;
        end = lower.find(c, start);
      }
      if (end == std::string::npos) end = lower.size();
      if (end - start > TAttributeValueReader::kMaxValueBytes) continue;
      value.assign(text.substr(start, end - start));
    }
    values.push_back(value);
  }
  return values;
}

TEST(AttributeValueReader, EqualsThePlainReadingOnGeneratedTags) {
  const std::vector<std::string> pieces = {"href=", "HREF=", "x", "/", "\"", "'", " ", ">", "|", "=", "9", "h"};
  std::mt19937 random(5);
  for (int round = 0; round < 3000; ++round) {
    std::string tag = "<a ";
    const int length = static_cast<int>(random() % 24);
    for (int i = 0; i < length; ++i) tag += pieces[random() % pieces.size()];
    EXPECT_EQ(Values("href=", tag), PlainValues("href=", tag)) << tag;
  }
  // A value longer than the limit is skipped, the next one read.
  const std::string tag = "<a href=\"" + std::string(TAttributeValueReader::kMaxValueBytes + 1, 'a') + "\" href=/b>";
  EXPECT_EQ(Values("href=", tag), std::vector<std::string>{"/b"});
}

}  // namespace
}  // namespace skimbolt
