#include <gtest/gtest.h>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/RegExpr.h"
#include "platform/RegExprDialect.h"

using skimbolt::ERegExpr;
using skimbolt::TRegExpr;

namespace {

// Object modifiers switched before the pattern is set: pairs of letter and state.
using Switches = std::vector<std::pair<char, bool>>;

struct DialectCase {
  Switches switches;
  const char *pattern;
  std::string input;
  bool found;
  std::string match;  // whole match when found
};

void ExpectDialect(const std::vector<DialectCase> &cases) {
  for (const auto &c : cases) {
    TRegExpr re;
    for (auto [letter, on] : c.switches) re.SetModifier(letter, on);
    re.SetExpression(c.pattern);
    SCOPED_TRACE(std::string("pattern ") + c.pattern + " on \"" + c.input + "\"");
    ASSERT_EQ(re.Exec(c.input), c.found);
    if (c.found) {
      EXPECT_EQ(re.Match(0), c.match);
      EXPECT_EQ(c.input.substr(static_cast<std::size_t>(re.MatchPos(0)), static_cast<std::size_t>(re.MatchLen(0))),
                c.match);
    }
  }
}

}  // namespace

TEST(RegexModifiers, DefaultsAndSwitchingInEitherCase) {
  TRegExpr re;
  const std::pair<char, bool> defaults[] = {{'i', false}, {'r', true}, {'s', true},
                                            {'g', true},  {'m', true}, {'x', false}};
  for (auto [letter, on] : defaults) {
    EXPECT_EQ(re.Modifier(letter), on) << letter;
    EXPECT_EQ(re.Modifier(static_cast<char>(letter - 'a' + 'A')), on) << letter;
    re.SetModifier(static_cast<char>(letter - 'a' + 'A'), !on);
    EXPECT_EQ(re.Modifier(letter), !on) << letter;
  }
  EXPECT_THROW(re.SetModifier('u', true), std::invalid_argument);
  EXPECT_THROW(re.Modifier('q'), std::invalid_argument);
}

TEST(RegexDialect, CaseSensitivity) {
  ExpectDialect({
      {{}, "abc", "xABCx", false, ""},
      {{}, "(?i)abc", "xABCx", true, "ABC"},
      {{}, "(?I)abc", "xABCx", true, "ABC"},
      {{{'i', true}}, "abc", "xABCx", true, "ABC"},
      {{{'i', true}}, "(?-i)abc", "xABCx", false, ""},
      {{{'I', true}}, "(?s-I)abc", "xABCx", false, ""},
      // the leading group changes only the letters it names
      {{{'i', true}}, "(?-g)b+", "BBB", true, "B"},
      // same pattern, other object settings: the compiled form must differ
      {{}, "abc", "ABC", false, ""},
      {{{'i', true}}, "abc", "ABC", true, "ABC"},
  });
}

// Patterns and texts are UTF-8: ignoring case pairs the capitals and small
// letters of every alphabet, "." and a class take a whole character, while
// \w and the other classes stay ASCII as in the dialect.
TEST(RegexDialect, CaseInsensitivityCoversEveryAlphabet) {
  ExpectDialect({
      {{}, "(?i)\xC3\x89T\xC3\x89", "l'\xC3\xA9t\xC3\xA9", true, "\xC3\xA9t\xC3\xA9"},  // "ÉTÉ" in "l'été"
      {{}, "(?i)soci\xC3\xA9t\xC3\xA9", "SOCI\xC3\x89T\xC3\x89", true, "SOCI\xC3\x89T\xC3\x89"},
      {{}, "(?i)\xC3\xA9lodie", "xmpp:\xC3\x89LODIE@h", true, "\xC3\x89LODIE"},
      {{}, "\xC3\x89", "\xC3\xA9", false, ""},  // without i, "É" is not "é"
      {{{'i', true}}, "[\xC3\xA0-\xC3\xBE]+", "x\xC3\x80\xC3\x9E\xC3\xA0y", true, "\xC3\x80\xC3\x9E\xC3\xA0"},
      {{}, "(?i)\xC5\xA0\xC5\x92\xC5\xBD\xC5\xB8", "\xC5\xA1\xC5\x93\xC5\xBE\xC3\xBF", true,
       "\xC5\xA1\xC5\x93\xC5\xBE\xC3\xBF"},                                                    // "ŠŒŽŸ", "šœžÿ"
      {{}, "(?i)\xD0\xB4\xD0\xBE\xD0\xBC", "\xD0\x94\xD0\x9E\xD0\x9C", true, "\xD0\x94\xD0\x9E\xD0\x9C"},  // "дом"
      {{}, "(?i)\xCF\x83", "\xCE\xA3", true, "\xCE\xA3"},                                      // Greek sigma
      // the multiplication and division signs have no partner
      {{}, "(?i)\xC3\x97", "\xC3\xB7", false, ""},
      {{}, "(?i)\\w", "\xC3\xA9", false, ""},
      {{}, "(?i)\\xe9", "\xC3\x89", true, "\xC3\x89"},  // a hexadecimal escape names the character U+00E9
      {{}, "a.b", "a\xE2\x82\xAC" "b", true, "a\xE2\x82\xAC" "b"},  // "." takes the whole euro sign
      {{}, "a[^x]b", "a\xC3\xA9" "b", true, "a\xC3\xA9" "b"},
      {{}, "(?i-g)(<a\\s([\\x01-\\x3D]|[\\x3F-\\x7F])+>)", "<A HREF=x>", true, "<A HREF=x>"},
      // Bytes that are no UTF-8 match nothing, not even ".", and never fail the search.
      {{}, "(?i)caf.", "CAF\xE9 caf\xC3\xA9", true, "caf\xC3\xA9"},
      {{}, "a.b", "a\xE9" "b", false, ""},
      {{}, "\\d+", "\xFF\xC3" "12\xE9", true, "12"},
  });
}

TEST(RegexDialect, PatternThatIsNoUtf8DoesNotCompile) {
  for (const char *pattern : {"ab\xE9", "(?i)\xC9T\xC9", "x\xC3"}) {
    TRegExpr re(pattern);
    EXPECT_THROW(re.Compile(), ERegExpr) << pattern;
  }
}

TEST(RegexDialect, DotLineAndRussianModifiers) {
  ExpectDialect({
      {{}, "a.b", "a\nb", true, "a\nb"},
      {{}, "(?-s)a.b", "a\nb", false, ""},
      {{{'s', false}}, "a.b", "a\nb", false, ""},
      {{{'s', false}}, "(?S)a.b", "a\nb", true, "a\nb"},
      {{}, "^b", "a\nb", true, "b"},
      {{}, "a$", "a\r\nb", true, "a"},
      {{}, "(?-m)^b", "a\nb", false, ""},
      {{{'m', false}}, "^b", "a\nb", false, ""},
      {{{'m', false}}, "(?M)^b", "a\nb", true, "b"},
      {{}, "(?r)a", "ba", true, "a"},
      {{}, "(?-r)a", "ba", true, "a"},
      {{{'r', false}}, "(?iR)A", "ba", true, "a"},
      // r: the Cyrillic ranges take in "ё" and "Ё", which Unicode puts outside them
      {{}, "[\xD0\xB0-\xD1\x8F]+", "\xD1\x91\xD0\xB6", true, "\xD1\x91\xD0\xB6"},        // "ёж"
      {{}, "(?-r)[\xD0\xB0-\xD1\x8F]+", "\xD1\x91\xD0\xB6", true, "\xD0\xB6"},
      {{{'r', false}}, "[\xD0\xB0-\xD1\x8F]+", "\xD1\x91\xD0\xB6", true, "\xD0\xB6"},
      {{}, "[^\xD0\x90-\xD0\xAF]", "\xD0\x81x", true, "x"},                            // "Ё" is in "А-Я"
      {{}, "(?-r)[^\xD0\x90-\xD0\xAF]", "\xD0\x81x", true, "\xD0\x81"},
      {{}, "(?-r:[\xD0\xB0-\xD1\x8F])[\xD0\xB0-\xD1\x8F]", "\xD1\x91\xD0\xB6\xD1\x91", true,
       "\xD0\xB6\xD1\x91"},                                                                // scoped to its group
  });
}

TEST(RegexDialect, GreedyOffMakesEveryQuantifierLazy) {
  ExpectDialect({
      {{}, "a+", "aaa", true, "aaa"},
      {{}, "(?-g)a+", "aaa", true, "a"},
      {{{'g', false}}, "a+", "aaa", true, "a"},
      {{{'g', false}}, "(?g)a+", "aaa", true, "aaa"},
      {{{'G', false}}, "(?G)a+", "aaa", true, "aaa"},
      {{}, "(?-G)a+", "aaa", true, "a"},
      {{}, "(?-g)a*b", "aab", true, "aab"},
      {{}, "(?-g)<.*>", "<a><b>", true, "<a>"},
      {{}, "(?-g)ab?", "abb", true, "a"},
      {{}, "(?-g)a{2,3}", "aaaa", true, "aa"},
      {{}, "(?-g)a{2,}", "aaaa", true, "aa"},
      {{}, "(?-g)a{2}", "aaaa", true, "aa"},
      {{}, "a{2,3}", "aaaa", true, "aaa"},
      // written lazy stays lazy, possessive stays possessive
      {{}, "(?-g)a+?", "aaa", true, "a"},
      {{}, "(?-g)a++", "aaa", true, "aaa"},
      {{}, "(?-g)a*+b", "aab", true, "aab"},
      {{}, "a+?", "aaa", true, "a"},
      // a brace that is not a counted repetition is a literal
      {{}, "(?-g)a{x}", "a{x}", true, "a{x}"},
      {{}, "(?-g)a{,2}", "a{,2}", true, "a{,2}"},
      {{}, "(?-g){", "x{", true, "{"},
      // quantifier characters inside classes, escapes, quoting and comments
      {{}, "(?-g)[+*?]+", "+*?", true, "+"},
      {{}, "(?-g)[]+]+", "]+]", true, "]"},
      {{}, "(?-g)[[:alpha:]+]+", "ab+", true, "a"},
      {{}, "(?-g)\\++", "+++", true, "+"},
      {{}, "(?-g)\\x{61}+", "aaa", true, "a"},
      {{}, "(?-g)\\x61+", "aaa", true, "a"},
      {{}, "(?-g)\\Qa+\\E+", "a+++", true, "a+"},
      {{}, "(?-g)(?#a+{)b+", "bbb", true, "b"},
      {{}, "(?-g)(?:ab)+", "ababab", true, "ab"},
      {{}, "(?-g)(?<n>a)+", "aaa", true, "a"},
      {{}, "(?-g)\\cAb+", "\x01" "bb", true, "\x01" "b"},
      // inline groups inside the pattern
      {{}, "(?i-g)a+(?g)b+", "Aabbb", true, "Aabbb"},
      {{}, "(?i-g)a+b+", "Aabbb", true, "Aab"},
      {{}, "(?-g)(?g:a+)b+", "aaabbb", true, "aaab"},
      {{}, "(?-g)(?:(?g)a+)b+", "aaabbb", true, "aaab"},
      {{}, "(a+)(?-g)a+", "aaaa", true, "aaaa"},
      {{}, "(?:(?-g)a+)a+", "aaaa", true, "aaaa"},
      {{}, "(?:(?-g)x)a+", "xaaa", true, "xaaa"},
  });
}

TEST(RegexDialect, LazyCaseInsensitiveBlocksAreFoundOneByOne) {
  const std::string text = "<Site>one</Site>\n<SITE>two</site>";
  for (bool objectGreedy : {true, false}) {
    TRegExpr re;
    re.SetModifier('g', objectGreedy);
    re.SetExpression("(?is)(<Site>.+?</Site>)");
    std::vector<std::string> blocks;
    for (bool ok = re.Exec(text); ok; ok = re.ExecNext()) blocks.push_back(re.Match(1));
    EXPECT_EQ(blocks, (std::vector<std::string>{"<Site>one</Site>", "<SITE>two</site>"})) << objectGreedy;
  }
  TRegExpr greedy("(?is)(<Site>.+</Site>)");
  ASSERT_TRUE(greedy.Exec(text));
  EXPECT_EQ(greedy.Match(1), text);
}

TEST(RegexDialect, ExtendedSyntax) {
  ExpectDialect({
      {{}, "a b", "ab", false, ""},
      {{}, "(?x) a b # comment [ with ( an open class", "ab", true, "ab"},
      {{{'x', true}}, "a\tb\n#c+\nc", "abc", true, "abc"},
      {{{'x', true}}, "(?-x)a b", "a b", true, "a b"},
      {{}, "(?x-g) a +", "aaa", true, "a"},
      {{}, "(?x-g) a + ?", "aaa", true, "a"},
      {{}, "(?x-g) a # why\n + b", "aab", true, "aab"},
      {{}, "(?x) [ ]+", "  ", true, "  "},
      {{}, "(?x) a \\ b", "a b", true, "a b"},
  });
}

TEST(RegexCompile, ErrorsCarryCodeAndPositionInTheWrittenPattern) {
  struct Case {
    std::string pattern;
    int code;
    std::ptrdiff_t position;
  };
  const std::string lead = "(?i-g)";
  const Case cases[] = {
      {"ab(c", PCRE2_ERROR_MISSING_CLOSING_PARENTHESIS, 4},
      {lead + "ab(c", PCRE2_ERROR_MISSING_CLOSING_PARENTHESIS, static_cast<std::ptrdiff_t>(lead.size() + 4)},
      {"ab)c", PCRE2_ERROR_UNMATCHED_CLOSING_PARENTHESIS, 2},
      {lead + "a+b*)", PCRE2_ERROR_UNMATCHED_CLOSING_PARENTHESIS, static_cast<std::ptrdiff_t>(lead.size() + 4)},
      {"[abc", PCRE2_ERROR_MISSING_SQUARE_BRACKET, 4},
      {lead + "x{3,2}", PCRE2_ERROR_QUANTIFIER_OUT_OF_ORDER, static_cast<std::ptrdiff_t>(lead.size() + 5)},
  };
  for (const auto &c : cases) {
    TRegExpr re(c.pattern);
    try {
      re.Compile();
      ADD_FAILURE() << c.pattern << " compiled";
    } catch (const ERegExpr &e) {
      EXPECT_EQ(e.ErrorCode(), c.code) << c.pattern;
      EXPECT_EQ(e.CompilerErrorPos(), c.position) << c.pattern;
      EXPECT_STRNE(e.what(), "") << c.pattern;
    }
    // Exec compiles on demand and raises the same error
    EXPECT_THROW(TRegExpr(c.pattern).Exec("abc"), ERegExpr) << c.pattern;
  }
}

TEST(RegexLimits, CatastrophicBacktrackingEndsWithAnError) {
  // The trailing "b" keeps the engine from ruling the subject out before searching.
  const std::string subject = std::string(30, 'a') + "cb";
  for (const char *pattern : {"(a+)+b", "(?-g)(a+)+b", "(?i)(a|a)+b"}) {
    TRegExpr re(pattern);
    try {
      re.Exec(subject);
      ADD_FAILURE() << pattern << " finished without error";
    } catch (const ERegExpr &e) {
      EXPECT_LT(e.ErrorCode(), 0) << pattern;
      EXPECT_EQ(e.CompilerErrorPos(), -1) << pattern;
    }
  }
}

TEST(RegexExec, SuccessiveMatchesIncludingEmptyOnes) {
  struct Case {
    const char *pattern;
    std::string input;
    std::vector<std::pair<std::ptrdiff_t, std::ptrdiff_t>> matches;  // position, length
  };
  const Case cases[] = {
      {"\\d+", "a12b345", {{1, 2}, {4, 3}}},
      {"a*", "baa", {{0, 0}, {1, 2}, {3, 0}}},
      {"x*", "ab", {{0, 0}, {1, 0}, {2, 0}}},
      {"", "ab", {{0, 0}, {1, 0}, {2, 0}}},
      {"^", "a\nb", {{0, 0}, {2, 0}}},
      {"\\bb", "bb b", {{0, 1}, {3, 1}}},
      {"(?<=a)b", "abab", {{1, 1}, {3, 1}}},
      {"z", "abc", {}},
      {"a", "", {}},
      // an empty match moves on by a whole character, or by a stray byte
      {"", "\xC3\xA9\xE2\x82\xAC", {{0, 0}, {2, 0}, {5, 0}}},
      {"x*", "\xE9\xC3\xA9", {{0, 0}, {1, 0}, {3, 0}}},
  };
  for (const auto &c : cases) {
    TRegExpr re(c.pattern);
    std::vector<std::pair<std::ptrdiff_t, std::ptrdiff_t>> found;
    for (bool ok = re.Exec(c.input); ok && found.size() < 20; ok = re.ExecNext())
      found.emplace_back(re.MatchPos(0), re.MatchLen(0));
    EXPECT_EQ(found, c.matches) << c.pattern << " on " << c.input;
    EXPECT_FALSE(re.ExecNext()) << c.pattern;
  }
}

TEST(RegexExec, SubMatchesAndAbsentGroups) {
  TRegExpr re("(a)|(b)(c)?");
  EXPECT_EQ(re.SubExprCount(), 3);
  EXPECT_FALSE(re.ExecNext());  // nothing searched yet
  ASSERT_TRUE(re.Exec("xb"));
  EXPECT_EQ(re.Match(0), "b");
  EXPECT_EQ(re.MatchPos(0), 1);
  EXPECT_EQ(re.Match(2), "b");
  EXPECT_EQ(re.MatchPos(2), 1);
  EXPECT_EQ(re.MatchLen(2), 1);
  for (int absent : {1, 3, 4, -1}) {
    EXPECT_EQ(re.Match(absent), "") << absent;
    EXPECT_EQ(re.MatchPos(absent), -1) << absent;
    EXPECT_EQ(re.MatchLen(absent), -1) << absent;
  }
  EXPECT_FALSE(re.Exec("xyz"));
  EXPECT_EQ(re.MatchPos(0), -1);

  re.SetExpression("(\\d)(\\d)");
  EXPECT_EQ(re.SubExprCount(), 2);
  ASSERT_TRUE(re.Exec("a12"));
  EXPECT_EQ(re.Match(1) + re.Match(2), "12");

  TRegExpr moved = std::move(re);
  ASSERT_TRUE(moved.Exec("x34"));
  EXPECT_EQ(moved.Match(2), "4");
}

TEST(RegexReplace, WithAndWithoutSubstitution) {
  struct Case {
    const char *pattern;
    std::string input;
    const char *replacement;
    bool substitute;
    std::string expected;
  };
  const Case cases[] = {
      {"\\d+", "a1b22c", "#", false, "a#b#c"},
      {"(\\w+)@(\\w+)", "mail joe@host now", "$2 at $1", true, "mail host at joe now"},
      {"(\\w+)@(\\w+)", "joe@host", "$2 at $1", false, "$2 at $1"},
      {"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)", "-abcdefghijk-", "${11}$10${1}", true, "-ka0a-"},
      {"x", "axb", "\\$1\\\\", true, "a$1\\b"},
      {"x", "axb", "\\$1\\\\", false, "a\\$1\\\\b"},
      {"x", "axb", "$ $x ${ ${1", true, "a$ $x ${ ${1b"},
      {"(a)|(b)", "ab", "[$2]", true, "[][b]"},
      {"x*", "ab", "-", false, "-a-b-"},
      {"z", "abc", "-", true, "abc"},
      {"(?-g)<.+>", "<a><b>", "()", false, "()()"},
      {"(?i)A", "aAa", "$0$0", true, "aaAAaa"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(TRegExpr(c.pattern).Replace(c.input, c.replacement, c.substitute), c.expected)
        << c.pattern << " / " << c.replacement;
  }
  EXPECT_TRUE(TRegExpr("(?i)B").Exec("abc"));
  EXPECT_FALSE(TRegExpr("B").Exec("abc"));
}

// Compiled patterns are shared by every thread of the process; each thread
// matches with its own match data, and a pattern that does not compile is
// refused on every thread (a failure is never kept as a compiled pattern).
TEST(RegexThreads, ObjectsOnSeveralThreadsMatchIndependently) {
  auto work = [](int seed, int *result) {
    int hits = 0;
    for (int k = 0; k < 300; ++k) {
      TRegExpr re(k % 2 ? "(?i-g)<b>(.+)</b>" : "(?i)<B>(.+?)</B>");
      std::string text = "<b>" + std::to_string(seed * 1000 + k) + "</b><b>x</b>";
      if (re.Exec(text) && re.Match(1) == std::to_string(seed * 1000 + k)) ++hits;
      const std::string digits = std::to_string(seed * 7 + k % 5);
      if (TRegExpr::MatchesIn("^\\d+$", digits) && !TRegExpr::MatchesIn("^\\d+$", digits + "x")) ++hits;
      try {
        TRegExpr("(unclosed").Exec(text);
      } catch (const ERegExpr &) {
        ++hits;
      }
    }
    *result = hits;
  };
  int results[4] = {};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) threads.emplace_back(work, t, &results[t]);
  for (auto &t : threads) t.join();
  for (int r : results) EXPECT_EQ(r, 900);
}

TEST(RegexTranslation, QuantifiersMadeLazyOnlyWhereGreedyIsOff) {
  struct Case {
    const char *pattern;
    bool greedy;
    const char *expected;
  };
  const Case cases[] = {
      {"a+b*c?d{2,3}e{2}", false, "a+?b*?c??d{2,3}?e{2}?"},
      {"a+b*c?d{2,3}", true, "a+b*c?d{2,3}"},
      {"a+?b*+c{1,}?", false, "a+?b*+c{1,}?"},
      {"x(?i-g)a+", true, "x(?i)a+?"},
      {"(?g)a+(?-g)b+", false, "a+b+?"},
      {"(?-r)[a+]\\+\\Q*\\E{x", false, "[a+]\\+\\Q*\\E{x"},
      {"x(?IS-MX)a", true, "x(?is-mx)a"},
      {"(?IS-MX)a", true, "a"},
      {"x(?:a)+", false, "x(?:a)+?"},
      {"(?=a+)", false, "(?=a+?)"},
  };
  for (const auto &c : cases) {
    skimbolt::TRegExprModifiers m;
    m.greedy = c.greedy;
    auto t = skimbolt::TranslatePattern(c.pattern, m);
    EXPECT_EQ(t.pattern, c.expected) << c.pattern;
    EXPECT_EQ(t.sourceOffset.size(), t.pattern.size() + 1) << c.pattern;
  }
}

namespace {

// What an object answers for (expression, input): found or not, or the error.
struct Outcome {
  bool found = false;
  bool failed = false;
  int code = 0;
  std::ptrdiff_t position = 0;
  bool operator==(const Outcome &) const = default;
};

template <typename Run>
Outcome OutcomeOf(Run run) {
  Outcome outcome;
  try {
    outcome.found = run();
  } catch (const ERegExpr &e) {
    outcome.failed = true;
    outcome.code = e.ErrorCode();
    outcome.position = e.CompilerErrorPos();
  }
  return outcome;
}

}  // namespace

// The rule lists' one-shot search answers as an object with the same
// expression does: matches with and without groups, inline modifiers, the
// letter case of accented text, compile errors and the engine's limits; asked
// again, so that the compiled form kept by the first call is used, also
// when another expression is later written where an earlier one was.
TEST(RegexMatchesIn, AnswersAsAnObjectDoes) {
  const std::vector<std::string> expressions = {
      "abc",         "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)", "(?i)\xC3\x89T\xC3\x89", "(?i-g)<meta\\s.*?>", "^$",
      "x*",          "(?m)^b$",                            "(?s)a.b",         "ab(c",               "[abc",
      "(a+)+b",      "(?i)(a|a)+b",                        "\\bword\\b",      "(?x) a b # c",       "",
      "(?i)\xC9T\xC9",  // no UTF-8: a compile error either way
  };
  const std::vector<std::string> inputs = {
      "",      "abc",    "xxabcxx", "abcdefghijk", "\xE9t\xE9", "\xC3\xA9t\xC3\xA9", "<META name=x>", "a\nb\nc",
      "a\nb", "a word.", std::string(30, 'a') + "cb",
  };
  // Rounds 0 and 1 keep each expression in its own storage; round 2 writes
  // every expression into the same storage, so that a different expression
  // comes from an address seen before.
  std::string shared;
  shared.reserve(256);
  for (int round = 0; round < 3; ++round) {
    for (const auto &written : expressions) {
      if (round == 2) shared.assign(written);
      const std::string &expression = round == 2 ? shared : written;
      for (const auto &input : inputs) {
        SCOPED_TRACE("expression \"" + expression + "\" on \"" + input + "\"");
        const Outcome plain = OutcomeOf([&] { return TRegExpr(expression).Exec(input); });
        const Outcome shot = OutcomeOf([&] { return TRegExpr::MatchesIn(expression, input); });
        EXPECT_EQ(shot, plain);
      }
    }
  }
}
