#include "crawl/AgentIdentity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>

#include "ScriptedRandom.h"

namespace skimbolt {
namespace {

using testing::ScriptedRandom;

std::string Join(const std::vector<std::string_view> &words, const char *separator) {
  std::string out;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i) out += separator;
    out += words[i];
  }
  return out;
}

std::string Alternatives(const std::vector<std::string_view> &words) {
  std::string out = "(";
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i) out += "|";
    for (char c : words[i]) {
      if (std::string("./()+*?[]{}|^$\\").find(c) != std::string::npos) out += '\\';
      out += c;
    }
  }
  return out + ")";
}

TEST(AgentIdentity, HonestAgentString) {
  EXPECT_EQ(AgentVersion(), "3.21");
  EXPECT_EQ(HonestUserAgent(), "VelquinWalker/3.21 (Skimbolt 1.2 https://www.tarnwick.com)");
}

TEST(AgentIdentity, WordTables) {
  EXPECT_EQ(Join(BrowserWords(), ","), "Mozilla/5.0,Mozilla/4.0");
  EXPECT_EQ(Join(PlatformFamilyWords(), ","), "compatible,X11,Windows,Macintosh");
  EXPECT_EQ(Join(EngineTokenWords(), ","), ",,U,MSIE 6.0,MSIE 7.0,MSIE 5.01,MSIE 8.0");
  EXPECT_EQ(Join(SystemTokenWords(), ","),
            ",,,Intel Mac OS X,Windows NT 5.0,Windows NT 5.1,Windows NT 6.0");
  EXPECT_EQ(Join(ProductTokenWords(), ","), "AppleWebKit/,Gecko/,Minefield/,Firefox/");
  EXPECT_EQ(ServiceWords().size(), 15u);
  EXPECT_EQ(ServiceWords().front(), "images");
  EXPECT_EQ(ServiceWords().back(), "pack");
  EXPECT_EQ(Join(RedirectPartWords(), ","), "fs,smk,tr,nw,ty,bu");

  const auto &codes = CountryCodes();
  ASSERT_EQ(codes.size(), 246u);
  EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
  EXPECT_EQ(std::set<std::string_view>(codes.begin(), codes.end()).size(), codes.size());
  for (std::string_view code : codes)
    EXPECT_TRUE(code.size() == 2 && std::isupper(static_cast<unsigned char>(code[0])) &&
                std::isupper(static_cast<unsigned char>(code[1])))
        << code;
  EXPECT_EQ(codes.front(), "AC");
  EXPECT_EQ(codes.back(), "WS");
  for (std::string_view old : {"AN", "EU", "SU", "TP", "UK"})
    EXPECT_NE(std::find(codes.begin(), codes.end(), old), codes.end()) << old;
}

TEST(AgentIdentity, RandomLettersAndDigits) {
  ScriptedRandom letters({0, 25, 13, 7});
  EXPECT_EQ(RandomLetters(4, letters), "aznh");
  EXPECT_EQ(letters.ranges, (std::vector<std::int32_t>(4, 26)));
  ScriptedRandom digits({9, 0, 5});
  EXPECT_EQ(RandomDigits(3, digits), "905");
  EXPECT_EQ(digits.ranges, (std::vector<std::int32_t>(3, 10)));
  ScriptedRandom none({1});
  EXPECT_EQ(RandomLetters(0, none), "");
  EXPECT_EQ(RandomDigits(-2, none), "");

  TProgramRandom random(3);
  std::set<char> seenLetters, seenDigits;
  for (int i = 0; i < 200; ++i) {
    for (char c : RandomLetters(10, random)) seenLetters.insert(c);
    for (char c : RandomDigits(10, random)) seenDigits.insert(c);
  }
  EXPECT_EQ(seenLetters.size(), 26u);
  EXPECT_EQ(*seenLetters.begin(), 'a');
  EXPECT_EQ(*seenLetters.rbegin(), 'z');
  EXPECT_EQ(seenDigits.size(), 10u);
  EXPECT_EQ(*seenDigits.begin(), '0');
  EXPECT_EQ(*seenDigits.rbegin(), '9');
}

TEST(AgentIdentity, UserAgentFromScriptedDraws) {
  struct Case {
    std::vector<std::int32_t> draws;
    std::string expected;
  } cases[] = {
      // All draws 0: first entries, no revision (0 is not 1 or 2), both tails
      // (0 is even) with one group of one digit.
      {{0}, "Mozilla/5.0 (compatible; ; ; ac) AppleWebKit/0. AppleWebKit/0."},
      // browser 1, family 3, engine 6, system 3, country 245, revision draw 1:
      // 2 letters (1+1) "bc", 2 groups (1+1): 3 digits "123", 1 digit "4";
      // first tail draw 1 (odd: none), second tail draw 2: token 3, 1 group of 2 digits "56".
      {{1, 3, 6, 3, 245, 1, 1, 1, 2, 1, 2, 1, 2, 3, 0, 4, 1, 2, 3, 0, 1, 5, 6},
       "Mozilla/4.0 (Macintosh; MSIE 8.0; Intel Mac OS X; ws; bc:123.4.) Firefox/56."},
  };
  for (const Case &c : cases) {
    ScriptedRandom random(c.draws);
    EXPECT_EQ(MakeUserAgent(random), c.expected);
  }
}

TEST(AgentIdentity, UserAgentShape) {
  const std::string digitGroups4 = "([0-9]{1,4}\\.){1,4}";
  const std::string digitGroups2 = "([0-9]{1,2}\\.){1,4}";
  const std::regex shape("^" + Alternatives(BrowserWords()) + " \\(" + Alternatives(PlatformFamilyWords()) +
                         "; " + Alternatives(EngineTokenWords()) + "; " + Alternatives(SystemTokenWords()) +
                         "; [a-z]{2}(; [a-z]{1,3}:" + digitGroups4 + ")?\\)( " +
                         Alternatives(ProductTokenWords()) + digitGroups2 + "){0,2}$");
  TProgramRandom random(11);
  int withRevision = 0;
  std::set<std::size_t> tailCounts;
  for (int i = 0; i < 3000; ++i) {
    const std::string agent = MakeUserAgent(random);
    ASSERT_TRUE(std::regex_match(agent, shape)) << agent;
    if (agent.find(':') != std::string::npos) ++withRevision;
    std::size_t tails = 0;
    for (std::string_view token : ProductTokenWords())
      for (auto at = agent.find(token); at != std::string::npos; at = agent.find(token, at + 1)) ++tails;
    tailCounts.insert(tails);
  }
  // About half carry a revision; no tail, one tail and two tails all occur.
  EXPECT_GT(withRevision, 1200);
  EXPECT_LT(withRevision, 1800);
  EXPECT_EQ(tailCounts, (std::set<std::size_t>{0, 1, 2}));
}

TEST(AgentIdentity, RefererForms) {
  struct Case {
    std::vector<std::int32_t> draws;  // country, service, part, form, letters...
    std::string expected;
  } cases[] = {
      {{75, 2, 1, 0, 0, 1, 2},
       "http://fr." + std::string(RefererPortalHost) + "/r/smk/abc"},
      {{56, 14, 5, 1}, "http://pack.de." + std::string(RefererSecondPortalHost) + "/"},
      {{0, 0, 0, 2}, "http://images." + std::string(RefererSearchEngineName) + ".ac"},
  };
  for (const Case &c : cases) {
    ScriptedRandom random(c.draws);
    EXPECT_EQ(MakeReferer(random), c.expected);
  }

  const std::string cc = "[a-z]{2}";
  const std::string services = Alternatives(ServiceWords());
  const std::regex forms[] = {
      std::regex("^http://" + cc + "\\." + std::regex_replace(std::string(RefererPortalHost), std::regex("\\."), "\\.") +
                 "/r/" + Alternatives(RedirectPartWords()) + "/[a-z]{3}$"),
      std::regex("^http://" + services + "\\." + cc + "\\." +
                 std::regex_replace(std::string(RefererSecondPortalHost), std::regex("\\."), "\\.") + "/$"),
      std::regex("^http://" + services + "\\." + std::string(RefererSearchEngineName) + "\\." + cc + "$"),
  };
  TProgramRandom random(5);
  int seen[3] = {0, 0, 0};
  for (int i = 0; i < 900; ++i) {
    const std::string referer = MakeReferer(random);
    int matched = -1;
    for (int f = 0; f < 3; ++f)
      if (std::regex_match(referer, forms[f])) matched = f;
    ASSERT_GE(matched, 0) << referer;
    ++seen[matched];
  }
  for (int count : seen) EXPECT_GT(count, 200);
}

TEST(AgentIdentity, RefererChangeIsOneDrawInFive) {
  for (std::int32_t draw = 0; draw < 5; ++draw) {
    ScriptedRandom random({draw});
    EXPECT_EQ(DrawRefererChange(random), draw == 4) << draw;
    EXPECT_EQ(random.ranges, std::vector<std::int32_t>{5});
  }
}

}  // namespace
}  // namespace skimbolt
