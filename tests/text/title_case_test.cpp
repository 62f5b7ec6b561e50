/*
 * Checks that TitleCase upper-cases the first letter of each word after a space or hyphen and
 * leaves the other letters and digits as they are.
 */
#include <gtest/gtest.h>

#include "text/TitleCase.h"

TEST(TitleCase, CapitalisesWordStarts) {
  struct Case { const char *in, *out; };
  const Case cases[] = {
      {"IM", "IM"}, {"mail", "Mail"}, {"e-mail", "E-Mail"}, {"web site", "Web Site"},
      {"a1b", "A1b"}, {"", ""}, {"\xe9t\xe9", "\xe9T\xe9"},
  };
  for (const auto &c : cases) EXPECT_EQ(skimbolt::TitleCase(c.in), c.out) << c.in;
}
