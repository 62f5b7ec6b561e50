#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/RegExpr.h"
#include "text/AnsiText.h"
#include "text/CdataSections.h"
#include "text/ElapsedTime.h"
#include "text/EntityDecoding.h"
#include "text/LinkValues.h"
#include "text/ListTests.h"
#include "text/Padding.h"
#include "text/PlainText.h"
#include "text/RegexText.h"
#include "text/Utf8Text.h"
#include "platform/UnicodeCase.h"

using namespace skimbolt;

namespace {

// The byte `code`, and the character U+0000..U+00FF `code` in UTF-8.
std::string Chr(int code) { return std::string(1, static_cast<char>(code)); }
std::string U8(int code) {
  std::string out;
  AppendUtf8(out, static_cast<char32_t>(code));
  return out;
}

// Straightforward replacement loop: the first occurrence again and again.
std::string NaiveLoop(std::string text, const std::string &search, const std::string &replacement) {
  for (std::size_t p = text.find(search); p != std::string::npos; p = text.find(search))
    text.replace(p, search.size(), replacement);
  return text;
}

}  // namespace

// ---- Regular-expression operations ----------------------------------------

TEST(TextHelpersRegex, FindAllMatchesKeepsItemsNotContainedInEarlierOnes) {
  struct Case {
    const char *pattern;
    std::string text;
    TStringList expected;
  };
  const std::string anchor = "<a href=\"x.html\">";
  const Case cases[] = {
      // the same anchor twice: the second match and all groups are contained in the first
      {"(?i-g)(<a\\s([\\x01-\\x3D]|[\\x3F-\\x7F])+>)", anchor + "one " + anchor + "two", {anchor}},
      // greedy matching is off unless the pattern switches it on
      {"a+", "aaa", {"a"}},
      {"(?g)a+", "aaa b aa", {"aaa"}},
      {"(?i)<b>(.+)</b>", "<B>x</B> <b>yy</b>", {"<B>x</B>", "<b>yy</b>"}},
      // an earlier item is not removed when a later one contains it
      {"(?g)ab?", "a ab", {"a", "ab"}},
      {"(?g)(\\d)(\\d)?", "12 3 45", {"12", "3", "45"}},
      {"(\\d)(\\d)?", "12 3", {"1", "2", "3"}},
      {"z", "abc", {}},
  };
  for (const auto &c : cases) EXPECT_EQ(FindAllMatches(c.pattern, c.text, 60000), c.expected) << c.pattern;
}

TEST(TextHelpersRegex, FindAllMatchesStopsWhenTheBudgetIsSpent) {
  // A budget already spent lets the first match through and stops there.
  EXPECT_EQ(FindAllMatches("(\\d)x", "1x 2x 3x", -1), (TStringList{"1x"}));
  EXPECT_EQ(FindAllMatches("(\\d)x", "1x 2x 3x", 60000), (TStringList{"1x", "2x", "3x"}));
  EXPECT_THROW(FindAllMatches("(", "x", 1000), ERegExpr);
}

TEST(TextHelpersRegex, CollectFirstAndReplace) {
  EXPECT_EQ(CollectMatches("a+", "aaa ba"), (TStringList{"aaa"}));
  EXPECT_EQ(CollectMatches("(?-g)a+", "aaa"), (TStringList{"a"}));
  EXPECT_EQ(CollectMatches("id=(\\w+)", "?id=ab&id=c"), (TStringList{"id=ab", "id=c"}));

  EXPECT_EQ(FirstMatch("(\\d+)", "x12y34"), "12");
  EXPECT_EQ(FirstMatch("q", "x12y34"), "");
  EXPECT_EQ(FirstMatch("b*", "ab"), "b");  // the empty first match yields no item

  EXPECT_EQ(ReplaceAllRegex("(\\d)", "a1b2", "<$1>", true), "a<1>b<2>");
  EXPECT_EQ(ReplaceAllRegex("(\\d)", "a1b2", "<$1>", false), "a<$1>b<$1>");
  EXPECT_EQ(ReplaceNoCase("%4a", "J", "x%4Ay%4az"), "xJyJz");
  EXPECT_EQ(ReplaceNoCase("ab", "$1", "AB ab"), "$1 $1");
}

// ---- Plain replacement loops ----------------------------------------------

TEST(TextHelpersReplace, PlainReplacementRepeatsOnNewlyFormedOccurrences) {
  struct Case {
    std::string search, replacement, text, expected;
  };
  const Case cases[] = {
      {"ab", "a", "aabb", "aa"},
      {"%25", "%", "%2525", "%"},
      {",", ";", "a,b,,c", "a;b;;c"},
      {"x", "", "xaxx", "a"},
      {"", "z", "abc", "abc"},
      {"q", "z", "abc", "abc"},
      // the replacement contains the search text: the search text is a pattern
      {"&", "&amp;", "a&b&", "a&amp;b&amp;"},
      {"x", "xx", "axb", "axxb"},
      {"(b)", "[$1](b)", "ab", "a[b](b)"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(ReplaceAllPlain(c.search, c.replacement, c.text), c.expected) << c.search << " in " << c.text;
  EXPECT_EQ(ReplaceAllByChar("ab", 'a', "aabb"), "aa");
  EXPECT_EQ(ReplaceAllByChar("&", '+', "a&b"), "a+b");
}

TEST(TextHelpersReplace, LoopsThatCouldNeverEndAreGuarded) {
  EXPECT_EQ(ReplaceByCharPlain("a", 'a', "aaa"), "aaa");
  EXPECT_EQ(ReplaceByCharPlain("%25", '%', "%2525x"), "%x");
  EXPECT_EQ(ReplaceByCharPlain("", '-', "abc"), "abc");
  EXPECT_EQ(ReplaceEachOccurrence("a,b,c", ",", ";"), "a;b;c");
  EXPECT_EQ(ReplaceEachOccurrence("a,b", ",", ",,"), "a,,b");
  EXPECT_EQ(ReplaceEachOccurrence("abc", "", "x"), "abc");
  EXPECT_EQ(ReplaceEachOccurrence("aabb", "ab", "a"), "aa");
}

TEST(TextHelpersReplace, OnePassLoopEqualsTheRestartingLoop) {
  std::mt19937 random(20240611);
  auto word = [&](std::size_t maxLength) {
    std::string s(1 + random() % maxLength, 'a');
    for (char &c : s) c = "abc"[random() % 3];
    return s;
  };
  for (int round = 0; round < 3000; ++round) {
    const std::string search = word(3);
    std::string replacement = search.size() > 1 ? word(search.size() - 1) : "";
    if (random() % 4 == 0) replacement.clear();
    if (replacement.find(search) != std::string::npos) continue;
    const std::string text = word(24);
    EXPECT_EQ(ReplaceAllPlain(search, replacement, text), NaiveLoop(text, search, replacement))
        << search << " -> " << replacement << " in " << text;
  }
}

TEST(TextHelpersReplace, NumberEscapesDecodeFromTheHighestCodeDown) {
  struct Case {
    std::string text, expected;
  };
  const Case cases[] = {
      {"#065#066", "AB"},
      {"#035065", "#065"},   // "#" appears at code 35, after code 65 was handled
      {"#035010", "\n"},     // ... but before code 10
      {"#256#65#0651", "#256#65A1"},
      {std::string("x#000"), std::string("x") + '\0'},
      {"no escapes", "no escapes"},
  };
  for (const auto &c : cases) EXPECT_EQ(DecodeNumberEscapes(c.text), c.expected) << c.text;
}

// ---- Small text operations --------------------------------------------------

TEST(TextHelpersPlain, PiecesOfText) {
  const std::string mu = "\xB5";
  EXPECT_EQ(CountChar("a,b,,c", ','), 3u);
  EXPECT_EQ(CountChar("", ','), 0u);
  EXPECT_EQ(RemoveFirst("ab", "xabyab"), "xyab");
  EXPECT_EQ(RemoveFirst("q", "xab"), "xab");
  EXPECT_EQ(CutAt("://", "http://x"), "http");
  EXPECT_EQ(CutAt("#", "abc"), "abc");
  EXPECT_EQ(FieldAt("1" + mu + "word", 1, '\xB5'), "1");
  EXPECT_EQ(FieldAt("1" + mu + "word", 2, '\xB5'), "word");
  EXPECT_EQ(FieldAt("1" + mu + "word", 3, '\xB5'), "");
  EXPECT_EQ(FieldAt("a;;c", 3, ';'), "c");
  EXPECT_EQ(FieldAt("a;;c", 2, ';'), "");
  EXPECT_EQ(FieldAt("a;b", 0, ';'), "");
  EXPECT_EQ(LeadingDigits("123abc4"), "123");
  EXPECT_EQ(LeadingDigits("x1"), "");
  EXPECT_EQ(BeforeSlash("text/html"), "text");
  EXPECT_EQ(BeforeSlash("a\\b/c"), "a");
  EXPECT_EQ(BeforeSlash("plain"), "plain");
  EXPECT_EQ(AfterLastSlash("a/b\\c.txt"), "c.txt");
  EXPECT_EQ(AfterLastSlash("c.txt"), "c.txt");
  EXPECT_EQ(BeforeChar("a=b=c", '='), "a");
  EXPECT_EQ(BeforeChar("abc", '='), "abc");
  EXPECT_EQ(ControlCharsToSpaces(std::string("a\tb\r\n") + '\0' + "\x1F" "\x20" "\x7F"),
            std::string("a b   ") + " " + " " + "\x7F");
  EXPECT_EQ(ZeroPad(7, 3), "007");
  EXPECT_EQ(ZeroPad(1234, 2), "1234");
  EXPECT_EQ(ZeroPad(0, 1), "0");
  EXPECT_EQ(ZeroPad(-5, 3), "-05");
  EXPECT_EQ(BoolToText(true), "True");
  EXPECT_EQ(BoolToText(false), "False");
  EXPECT_EQ(TrimRightUpTo("abc \t\r\n", ' '), "abc");
  EXPECT_EQ(TrimRightUpTo("abc!!", '!'), "abc");
  EXPECT_EQ(TrimRightUpTo("abc\xE9", ' '), "abc\xE9");
}

TEST(TextHelpersPlain, SplittingDropsEmptyPieces) {
  TStringList list{"stale"};
  SplitByChar(";a;;b;", ';', list);
  EXPECT_EQ(list, (TStringList{"a", "b"}));
  EXPECT_EQ(SplitByChar("", ';'), TStringList{});
  EXPECT_EQ(SplitByChar("abc", ';'), TStringList{"abc"});
}

TEST(TextHelpersPlain, ListTests) {
  const TStringList extensions{".PDF", ".doc"};
  struct Case {
    std::string text;
    bool starts, ends;
  };
  const Case cases[] = {
      {"file.pdf", false, true},
      {"file.pdf.pdf", false, false},  // only the first occurrence is examined
      {".Doc/x", true, false},
      {"x.DOC", false, true},
      {"", false, false},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(StartsWithAny(c.text, extensions), c.starts) << c.text;
    EXPECT_EQ(EndsWithAny(c.text, extensions), c.ends) << c.text;
  }
  EXPECT_FALSE(EndsWithAny("aaa", TStringList{"aa"}));  // the first "aa" ends before the end
  EXPECT_FALSE(StartsWithAny("abc", TStringList{""}));
  EXPECT_FALSE(EndsWithAny("abc", TStringList{""}));
  // Capitals of every alphabet fold too: "ÉTÉ" begins with "ét", "ДОМ.РФ" ends with ".рф".
  EXPECT_TRUE(StartsWithAny("\xC3\x89T\xC3\x89", TStringList{"\xC3\xA9t"}));
  EXPECT_TRUE(EndsWithAny("\xD0\x94\xD0\x9E\xD0\x9C.\xD0\xA0\xD0\xA4", TStringList{".\xD1\x80\xD1\x84"}));
  EXPECT_FALSE(StartsWithAny("\xC3\xA8t", TStringList{"\xC3\xA9t"}));  // "è" is not "é"
  EXPECT_TRUE(EndsWithAny("x.PDF", TStringList{"\xC3\xA9", ".pdf"}));     // an accented entry beside ASCII ones

  const TStringList words{"alpha", "beta", "beta"};
  EXPECT_TRUE(ContainedInAny("lph", words));
  EXPECT_FALSE(ContainedInAny("", words));
  EXPECT_FALSE(ContainedInAny("Alpha", words));
  EXPECT_TRUE(InList("beta", words));
  EXPECT_FALSE(InList("bet", words));
  EXPECT_EQ(IndexInList("beta", words), 1);
  EXPECT_EQ(IndexInList("gamma", words), -1);
}

TEST(TextHelpersPlain, Padding) {
  struct Case {
    char kind;  // R right, L left, C centre
    int width;
    std::string pad, text, expected;
  };
  const Case cases[] = {
      {'R', 3, "ab", "x", "xab"},
      {'R', 4, "ab", "x", "xabab"},  // a longer pad can overshoot
      {'R', 2, ".", "abcd", "ab"},
      {'R', 3, "", "x", "x"},
      {'L', 4, ".", "ab", "..ab"},
      {'L', 2, ".", "abcd", "cd"},
      {'L', 4, "xy", "a", "xyxya"},
      {'C', 6, "*", "ab", "**ab**"},
      {'C', 5, "*", "ab", "*ab**"},
      {'C', 2, "*", "abcde", "bc"},
      {'C', 0, "*", "ab", ""},
      // Widths count characters: "é" (2 bytes) and "€" (3 bytes) are one each, never cut.
      {'R', 4, ".", "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9."},
      {'R', 2, ".", "\xC3\xA9t\xC3\xA9", "\xC3\xA9t"},
      {'L', 2, ".", "\xE2\x82\xAC\xC3\xA9t", "\xC3\xA9t"},
      {'L', 4, "\xC2\xB7", "\xC3\xA9t", "\xC2\xB7\xC2\xB7\xC3\xA9t"},
      {'C', 5, "*", "\xC3\xA9", "**\xC3\xA9**"},
  };
  for (const auto &c : cases) {
    const std::string got = c.kind == 'R'   ? PadRight(c.width, c.pad, c.text)
                            : c.kind == 'L' ? PadLeft(c.width, c.pad, c.text)
                                            : PadCentre(c.width, c.pad, c.text);
    EXPECT_EQ(got, c.expected) << c.kind << c.width << " '" << c.pad << "' " << c.text;
  }
}

// ---- Entities and escapes ---------------------------------------------------

TEST(TextHelpersEntities, TableAndBuilders) {
  int named = 0;
  for (int code = 0; code <= 255; ++code) {
    const std::string name = EntityName(code);
    ASSERT_GE(name.size(), 4u) << code;
    EXPECT_EQ(name.front(), '&');
    EXPECT_EQ(name.back(), ';');
    EXPECT_EQ(HasEntityName(code), name != "&pl;") << code;
    named += HasEntityName(code) ? 1 : 0;
  }
  EXPECT_EQ(named, 100);
  EXPECT_EQ(EntityName(34), "&quot;");
  EXPECT_EQ(EntityName(38), "&amp;");
  EXPECT_EQ(EntityName(160), "&nbsp;");
  EXPECT_EQ(EntityName(192), "&Agrave;");
  EXPECT_EQ(EntityName(215), "&times;");
  EXPECT_EQ(EntityName(233), "&eacute;");
  EXPECT_EQ(EntityName(255), "&yuml;");
  EXPECT_EQ(EntityName(65), "&pl;");
  EXPECT_EQ(NumericReference(9, 3), "&#009;");
  EXPECT_EQ(NumericReference(200, 1), "&#200;");
  EXPECT_EQ(PercentEscape(10), "%0a");
  EXPECT_EQ(PercentEscape(255), "%ff");
}

TEST(TextHelpersEntities, EncodeHtml) {
  struct Case {
    std::string text, expected;
  };
  const Case cases[] = {
      {"&lt;" + U8(233), "<&eacute;"},
      {"a & b", "a &amp; b"},
      {"&amp;amp;", "&amp;"},  // decoded twice, then "&" encoded once
      {"&amp;lt;", "<"},       // "&lt;" appears while code 38 is handled, code 60 comes later
      {"&eacute;&Eacute;", "&eacute;&Eacute;"},
      {"\"<>'", "\"<>'"},
      {"&pl;&#65;", "&amp;pl;&amp;#65;"},
      {U8(160) + U8(255), "&nbsp;&yuml;"},
      {"\xE2\x82\xAC \xD0\xB4", "\xE2\x82\xAC \xD0\xB4"},  // past U+00FF: kept as it is
      {"caf\xE9", "caf\xE9"},                                     // a stray byte: kept
  };
  for (const auto &c : cases) EXPECT_EQ(EncodeHtml(c.text), c.expected) << c.text;
}

TEST(TextHelpersEntities, DecodeLinkText) {
  struct Case {
    std::string text, expected;
  };
  const Case cases[] = {
      {"MAILTO:JOE%40HOST.COM", "mailto:joe@host.com"},
      {"Skype:Joe%2EDoe?Call", "skype:joe.doe?call"},
      {"%2541", "A"},  // "%41" appears at code 37 and is decoded at code 65
      {"a&#64;b&#064;", "a@b&#064;"},
      {"&Eacute;&lt;&pl;", U8(233) + "<" + Chr(1)},   // entities give UTF-8
      {"&#233;%c3%a9", U8(233) + U8(233)},             // a percent escape gives a byte
      {"%%34%31", "A"},  // "%341" at code 49, "%41" at code 52, "A" at code 65
      {"&amp;#38;", "&#38;"},  // per code: numeric references before entities
      {"no escapes", "no escapes"},
      {"\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9"},           // "ÉTÉ" lowered
      {"XMPP:\xC3\x89lodie@Example.org", "xmpp:\xC3\xA9lodie@example.org"},
      {"\xC9T\xC9", "\xC9t\xC9"},  // stray bytes are no letters
  };
  for (const auto &c : cases) EXPECT_EQ(DecodeLinkText(c.text), c.expected) << c.text;
}

TEST(TextHelpersEntities, DecodeEscapes) {
  struct Case {
    std::string text;
    bool quotes;
    std::string expected;
  };
  const Case cases[] = {
      {"%2541", false, "A"},
      {"%4a%4A", false, "JJ"},
      {"&#9;&#09;&#009;&#0009;", false, "\t\t\t&#0009;"},
      {"&#65;&#065;&#65", false, "AA&#65"},
      {"&amp;lt;&Eacute;", false, "<" + U8(201)},
      {"&#233;%E9%c3%a9", false, U8(233) + Chr(233) + U8(233)},
      {"&pl;", false, Chr(1)},
      {"it\\'s \\\"x\\\"", true, "it's \"x\""},
      {"it\\'s", false, "it\\'s"},
      {"\\\\'", true, "'"},         // the loop eats the whole run of backslashes
      {"%5c'", true, "'"},          // a backslash decoded at code 92 is removed at once
      {"\\&#39;", true, "'"},
      {"Case KEPT", false, "Case KEPT"},
  };
  for (const auto &c : cases) EXPECT_EQ(DecodeEscapes(c.text, c.quotes), c.expected) << c.text;
}

namespace {

// The decoders written as plain per-code loops over the whole text.
// Entities and numeric references give the character in UTF-8, percent
// escapes the byte.
std::string ReferenceDecodeEscapes(std::string text, bool quotes) {
  for (int i = 1; i <= 255; ++i) {
    const std::string c = U8(i);
    text = NaiveLoop(text, EntityName(i), c);
    text = TRegExpr("(?i)" + PercentEscape(i)).Replace(text, Chr(i), false);
    text = NaiveLoop(text, NumericReference(i, 1), c);
    if (i < 10) text = NaiveLoop(text, NumericReference(i, 2), c);
    if (i < 100) text = NaiveLoop(text, NumericReference(i, 3), c);
    if (quotes) {
      text = NaiveLoop(text, "\\'", "'");
      text = NaiveLoop(text, "\\\"", "\"");
    }
  }
  return text;
}

std::string ReferenceDecodeLinkText(std::string text) {
  text = Utf8LowerCase(text);
  for (int i = 1; i <= 255; ++i) {
    const std::string c = U8(i);
    text = NaiveLoop(text, PercentEscape(i), Chr(i));
    text = NaiveLoop(text, NumericReference(i, 1), c);
    text = NaiveLoop(text, EntityName(i), c);
  }
  return text;
}

std::string ReferenceEncodeHtml(std::string text) {
  for (int i = 1; i <= 255; ++i)
    if (EntityName(i) != "&pl;") text = NaiveLoop(text, EntityName(i), U8(i));
  std::string out;
  for (char ch : text) out += ch == '&' ? std::string("&amp;") : std::string(1, ch);
  for (int i = 160; i <= 255; ++i) out = NaiveLoop(out, U8(i), EntityName(i));
  return out;
}

// Random texts made of escape fragments, so that escapes form, nest and
// produce one another.
std::string RandomEscapeText(std::mt19937 &random) {
  static const std::vector<std::string> fragments = {
      "%", "25", "2", "5", "41", "4", "a", "A", "4a", "4A", "5c", "5C", "26", "23", "3b", "3B", "0a", "ff", "e9",
      "&", "#", ";", "&#", "38", "38;", "65", "065", "9", "09", "009", "0009", "35", "59", "92", "233",
      "amp", "amp;", "lt;", "gt;", "quot;", "&amp;", "&lt;", "pl", "pl;", "&pl;", "eacute;", "Eacute;", "nbsp;",
      "\\", "'", "\"", "x", "Q", " ", "[", "\xE9", "\xC9", "%2541", "&#37;", "&#38;", "%26", "%23",
      "\xC3\xA9", "\xC3\x89", "\xC3", "\xA9", "c3", "%c3", "%C3%89", "Agrave;", "&#192;", "\xD0\xB4",
  };
  std::string text;
  const std::size_t pieces = 1 + random() % 14;
  for (std::size_t k = 0; k < pieces; ++k) text += fragments[random() % fragments.size()];
  return text;
}

}  // namespace

TEST(TextHelpersEntities, DecodersMatchThePerCodeLoopsOnRandomTexts) {
  std::mt19937 random(7);
  // One output reused from text to text, as the page analysis does (the
  // texts that take the per-code way included).
  std::string reused;
  for (int round = 0; round < 2500; ++round) {
    const std::string text = RandomEscapeText(random);
    ASSERT_EQ(DecodeEscapes(text, true), ReferenceDecodeEscapes(text, true)) << text;
    ASSERT_EQ(DecodeEscapes(text, false), ReferenceDecodeEscapes(text, false)) << text;
    DecodeEscapesInto(text, round % 2 == 0, reused);
    ASSERT_EQ(reused, ReferenceDecodeEscapes(text, round % 2 == 0)) << text;
    ASSERT_EQ(DecodeLinkText(text), ReferenceDecodeLinkText(text)) << text;
    ASSERT_EQ(EncodeHtml(text), ReferenceEncodeHtml(text)) << text;
  }
}

// Every entity name of the table, and near misses of each (a letter more,
// a letter less, another case), decode as the per-code loops say.
TEST(TextHelpersEntities, EveryEntityNameAndItsNearMissesDecodeAsDefined) {
  int named = 0;
  for (int code = 1; code <= 255; ++code) {
    if (!HasEntityName(code)) continue;
    ++named;
    const std::string entity = EntityName(code);  // "&name;"
    const std::string name = entity.substr(1, entity.size() - 2);
    std::string upper = name;
    for (char &c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    for (const std::string &text :
         {entity, "x" + entity + "y", "&" + name + "x;", "&" + name.substr(0, name.size() - 1) + ";",
          "&" + upper + ";", "&x" + name + ";", "&" + name}) {
      ASSERT_EQ(DecodeEscapes(text, true), ReferenceDecodeEscapes(text, true)) << text;
      ASSERT_EQ(DecodeLinkText(text), ReferenceDecodeLinkText(text)) << text;
    }
    ASSERT_EQ(DecodeEscapes(entity, true), U8(code)) << entity;
  }
  EXPECT_EQ(named, 100);
  // Every code's numeric reference, one, two and three digits wide, and its
  // percent escape: each character written in one or two bytes.
  for (int code = 1; code <= 255; ++code) {
    for (const int width : {1, 2, 3}) {
      const std::string text = "x" + NumericReference(code, width) + "y";
      ASSERT_EQ(DecodeEscapes(text, false), ReferenceDecodeEscapes(text, false)) << text;
    }
    ASSERT_EQ(DecodeEscapes(NumericReference(code, 3), false), U8(code)) << code;
    const std::string percent = "a" + PercentEscape(code) + "b";
    ASSERT_EQ(DecodeEscapes(percent, false), ReferenceDecodeEscapes(percent, false)) << percent;
  }
}

namespace {

// Texts of page-like pieces: words and blanks between the escapes, as on real
// pages, where most escapes stand alone and the one-pass decoding applies.
std::string RandomPageText(std::mt19937 &random) {
  static const std::vector<std::string> fragments = {
      " ", "  ", "\n", "word", "x", "=", "/", "?", "<a href=\"", "\">", "&amp;", "&amp;b=2", "&amp;lt;",
      "&eacute;", "&Eacute;", "&nbsp;", "&copy;", "&lt;", "&gt;", "&quot;", "&#233;", "&#39;", "&#039;",
      "&#0039;", "&#1000;", "&#0;", "&#00;", "%00", "&#65;", "%20", "%2F", "%2f", "%41", "%e9", "%E9",
      "%25", "%26", "%23", "%3b", "&pl;", "&bogus;", "&amp", "&", "%", "#", ";", "1", "\\", "'", "\"",
      "\xE9", "\xC9", "&#10;", "&#x41;", "&#9;", "&#09;", "\xC3\x89t\xC3\xA9", "\xD0\x94\xD0\xB0",
  };
  std::string text;
  const std::size_t pieces = 1 + random() % 24;
  for (std::size_t k = 0; k < pieces; ++k) text += fragments[random() % fragments.size()];
  return text;
}

}  // namespace

TEST(TextHelpersEntities, OnePassDecodingEqualsThePerCodeLoopsWheneverItApplies) {
  std::mt19937 random(11);
  int applied[2] = {0, 0};
  for (int round = 0; round < 4000; ++round) {
    const std::string text = round % 2 ? RandomPageText(random) : RandomEscapeText(random);
    std::string fast;
    for (const bool quotes : {false, true}) {
      if (DecodeEscapesOnePass(text, true, quotes, fast)) {
        ++applied[round % 2];
        ASSERT_EQ(fast, ReferenceDecodeEscapes(text, quotes)) << text << " quotes " << quotes;
      }
    }
    const std::string lowered = Utf8LowerCase(text);
    if (DecodeEscapesOnePass(lowered, false, false, fast)) {
      ++applied[round % 2];
      ASSERT_EQ(fast, ReferenceDecodeLinkText(text)) << text;
    }
    // And the public decoders, whichever way they take.
    ASSERT_EQ(DecodeEscapes(text, false), ReferenceDecodeEscapes(text, false)) << text;
    ASSERT_EQ(DecodeLinkText(text), ReferenceDecodeLinkText(text)) << text;
  }
  // The fast path must really be taken on page-like texts, else this proves nothing.
  EXPECT_GT(applied[1], 1500);
  EXPECT_GT(applied[0], 200);
}

// The one pass copies the runs between escapes in blocks while a whole block
// fits before the text's end: runs of every length around the block size,
// escapes of one and two decoded bytes, a last escape at every distance from
// the end, into one reused output that was longer or shorter before.
TEST(TextHelpersEntities, OnePassDecodingCopiesRunsOfEveryLengthUpToTheTextsEnd) {
  const std::string filler = "abcdefghij klmnopqrstuvwxyz ABCDEFGHIJ KLMNOPQRSTU 0123456789 .,:/=?";
  // (none decodes to a letter or a digit, which could join its neighbours)
  const std::string escapes[] = {"&amp;", "%20", "&eacute;", "&#233;", "%e9", "&#60;", "&pl;"};
  std::string reused = std::string(200, '#');
  int checked = 0;
  for (std::size_t first = 0; first <= 40; ++first) {
    for (std::size_t tail = 0; tail <= 20; ++tail) {
      const std::string &one = escapes[(first + tail) % std::size(escapes)];
      const std::string &two = escapes[(first * 3 + tail) % std::size(escapes)];
      const std::string text = filler.substr(0, first) + one + filler.substr(first % 7, 17) + two + filler.substr(0, tail);
      const std::string expected = ReferenceDecodeEscapes(text, false);
      ASSERT_TRUE(DecodeEscapesOnePass(text, true, false, reused)) << text;
      ASSERT_EQ(reused, expected) << text;
      ASSERT_EQ(DecodeEscapes(text, false), expected) << text;
      ++checked;
    }
  }
  EXPECT_EQ(checked, 41 * 21);
  // A text without escape after one with, and an empty text, in the same output.
  ASSERT_TRUE(DecodeEscapesOnePass(filler, true, false, reused));
  EXPECT_EQ(reused, filler);
  ASSERT_TRUE(DecodeEscapesOnePass("", true, false, reused));
  EXPECT_EQ(reused, "");
}

// An entity name is read eight bytes at a time where the text has them after
// the "&", byte by byte nearer its end: names next to other bytes, too long,
// cut short or with a ";" inside, at every distance from the text's end.
TEST(TextHelpersEntities, EntityNamesReadTheSameAtEveryDistanceFromTheEnd) {
  const std::string names[] = {
      "&amp;", "&lt;", "&frac14;", "&yuml;", "&pl;", "&p;", "&;", "&&amp;", "&am p;", "&a-mp;", "&amp",
      "&ampxyz;", "&frac14x;", "&abcdefg;", "&abcdefgh;", "&nbsp;;", "&lt;gt;", std::string("&a\0p;", 5), std::string("&lt\0;", 5), std::string("&pl\0;", 5),
      "&\xC3\xA9;", "&;amp;", "&#38;", "&eacute", "&Eacute;", "&EACUTE;",
  };
  for (const std::string &name : names) {
    for (std::size_t after = 0; after <= 10; ++after) {
      const std::string text = "x " + name + std::string("  . / = ?  ").substr(0, after);
      ASSERT_EQ(DecodeEscapes(text, false), ReferenceDecodeEscapes(text, false)) << text;
      ASSERT_EQ(DecodeLinkText(text), ReferenceDecodeLinkText(text)) << text;
    }
  }
}

TEST(TextHelpersEntities, OnePassDecodingStepsAsideWhereEscapesCouldForm) {
  struct Case {
    std::string text;
    bool applies;
  };
  const Case cases[] = {
      {"a &amp; b &eacute;%20", true},
      {"?x=1&amp;b=2", true},       // "&b=2" can never be an entity
      {"&amp;lt;", false},           // "&lt;" forms after "&amp;"
      {"&amp;lt%3b", false},         // so does it when ";" is decoded later
      {"&amp;%23", false},
      {"%2541", false},              // "%" followed by hex digits
      {"%25 41", true},
      {"&#52;1", false},             // a decoded digit beside a digit
      {"x&#59; y", false},            // a decoded ";" after a letter
      {"it\\'s", true},             // no escape at all
  };
  std::string out;
  for (const auto &c : cases) {
    EXPECT_EQ(DecodeEscapesOnePass(c.text, true, false, out), c.applies) << c.text;
    EXPECT_EQ(DecodeEscapes(c.text, false), ReferenceDecodeEscapes(c.text, false)) << c.text;
  }
  EXPECT_FALSE(DecodeEscapesOnePass("it\\'s", true, true, out));  // backslashes go the long way
}

namespace {

// The plain definition of EndsWithAny: the first occurrence of some entry,
// ignoring case, ends at the end of the text.
bool ReferenceEndsWithAny(const std::string &text, const TStringList &list) {
  const std::string lowered = Utf8LowerCase(text);
  for (const std::string &entry : list) {
    if (entry.empty()) continue;
    const std::size_t at = lowered.find(Utf8LowerCase(entry));
    if (at != std::string::npos && at + entry.size() == text.size()) return true;
  }
  return false;
}

}  // namespace

TEST(TextHelpersPlain, EndsWithAnyEqualsItsPlainDefinition) {
  std::mt19937 random(5);
  // ASCII, "é" and "É", Cyrillic "е" and "Е" (D0 B5, D0 95) and stray bytes.
  const std::vector<std::string> letters = {"a", "A", "b", "B", ".", "x", "\xC3\xA9", "\xC3\x89",
                                            "\xD0\xB5", "\xD0\x95", "\xE9", "\xB5"};
  auto word = [&](std::size_t most) {
    std::string w;
    for (std::size_t k = random() % (most + 1); k > 0; --k) w += letters[random() % letters.size()];
    return w;
  };
  int matches = 0;
  for (int round = 0; round < 20000; ++round) {
    TStringList list;
    for (std::size_t k = random() % 4; k > 0; --k) list.push_back(word(3));
    const std::string text = word(9);
    const bool expected = ReferenceEndsWithAny(text, list);
    matches += expected;
    ASSERT_EQ(EndsWithAny(text, list), expected) << text;
  }
  EXPECT_GT(matches, 500);  // both answers are well represented
}

// ---- CDATA sections ---------------------------------------------------------

TEST(TextHelpersCdata, SectionsDecodedOrRemoved) {
  struct Case {
    std::string text, decoded, removed;
  };
  const Case cases[] = {
      {"<![CDATA[a&amp;b]]>x", "<!a&bx", "<!x"},
      {"1<![cdata[A]]>2<![CData[it\\'s]]>3", "1<!A2<!it's3", "1<!2<!3"},
      {"a]]<![CDATA[b]]>", "a]]<![CDATA[b]]>", "a]]<![CDATA[b]]>"},  // "]]" first: nothing done
      {"<![CDATA[x]]", "<!x", "<!"},
      {"<![CDATA[%5B%5Bcdata[y]]>]]>z", "<![[cdata[y]]>z", "<!]]>z"},  // decoded content is final
      {"x[cd[cdata[q]]>ata[w]]>v", "x[cdqata[w]]>v", "xv"},  // a mark joined by a removal counts
      {"no sections", "no sections", "no sections"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(DecodeCdataSections(c.text), c.decoded) << c.text;
    EXPECT_EQ(RemoveCdataSections(c.text), c.removed) << c.text;
  }
}

// The former definition of the two passes (a lower-cased copy of the text,
// each section replaced in place, the search going on a few bytes before the
// replacement), kept as the reference of the one-pass version.
std::string ReferenceCdata(std::string_view input, bool keepContent) {
  std::string text(input);
  std::string copy = Utf8LowerCase(input);
  std::size_t openFrom = 0, closeFrom = 0;
  while (true) {
    const std::size_t a = copy.find("[cdata[", openFrom);
    const std::size_t b = copy.find("]]", closeFrom);
    if (a == std::string::npos || b == std::string::npos || a >= b) break;
    std::string content;
    if (keepContent) content = DecodeEscapes(std::string_view(text).substr(a + 7, b - a - 7), true);
    const std::size_t count = std::min(b - a + 3, text.size() - a);
    text.replace(a, count, content);
    copy.replace(a, count, content);
    openFrom = a >= 6 ? a - 6 : 0;
    closeFrom = a >= 1 ? a - 1 : 0;
  }
  return text;
}

TEST(TextHelpersCdata, OnePassEqualsTheReferenceOnGeneratedTexts) {
  std::mt19937 random(11);
  // Removal: any text.
  const std::vector<std::string> soup = {"<![CDATA[", "[cDaTa[", "[", "cdata", "[cda", "ta[", "]]>", "]]", "]",
                                         ">", "x", "&amp;", "\xC9"};
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int length = static_cast<int>(random() % 16);
    for (int i = 0; i < length; ++i) text += soup[random() % soup.size()];
    EXPECT_EQ(RemoveCdataSections(text), ReferenceCdata(text, false)) << text;
    std::string inPlace = text;
    RemoveCdataSectionsInPlace(inPlace);
    EXPECT_EQ(inPlace, ReferenceCdata(text, false)) << text;
    std::string within = text;
    EXPECT_EQ(RemoveCdataSectionsWithin(within), ReferenceCdata(text, false)) << text;
    // The opening test against its plain definition; without an opening
    // both passes leave the text as it is (what lets the analysis skip them).
    const bool opening = Utf8LowerCase(text).find("[cdata[") != std::string::npos;
    EXPECT_EQ(HasCdataOpening(text), opening) << text;
    if (!opening) {
      EXPECT_EQ(RemoveCdataSections(text), text);
      EXPECT_EQ(DecodeCdataSections(text), text);
    }
  }
  // Decoding: texts whose decoded sections hold no bracket (the reference
  // would read those again).
  const std::vector<std::string> plain = {"ab", "&amp;", "<p>", "x>", "]", "[", "CDATA"};
  const std::vector<std::string> contents = {"", "q", "&amp;lt;", "&#65;", "zz", "<b>"};
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int length = static_cast<int>(random() % 10);
    for (int i = 0; i < length; ++i) {
      if (random() % 2)
        text += plain[random() % plain.size()];
      else
        text += "<![CDATA[" + contents[random() % contents.size()] + "]]>";
    }
    EXPECT_EQ(DecodeCdataSections(text), ReferenceCdata(text, true)) << text;
  }
}

// The removals within the text's own storage against the reference:
// sections at the start and the end, unterminated ones, marks cut by the
// end, nested and joined marks, case variants, the empty text.
TEST(TextHelpersCdata, RemovalInPlaceEqualsTheReference) {
  const std::string texts[] = {
      "",
      "<![CDATA[",
      "]]>",
      "<![CDATA[a]]>",
      "<![CDATA[a]]>tail",
      "head<![CDATA[a]]>",
      "head<![CDATA[a]]",
      "head<![CDATA[a]",
      "head<![CDATA[a",
      "head<![CDAT",
      "<![CdAtA[<![CDATA[x]]>y]]>z",
      "[cd[cdata[q]]>ata[w]]>v",
      "a]]b<![CDATA[c]]>",
      "<![CDATA[]]><![CDATA[]]><![CDATA[]]>",
      "//<![CDATA[\nvar page = 0;\n//]]>\n</script><a href=\"x\">",
      "x<![cdata[1]]>y<![CDATA[2]]>z<![CDATA[3",
  };
  for (const std::string &text : texts) {
    std::string inPlace = text;
    RemoveCdataSectionsInPlace(inPlace);
    EXPECT_EQ(inPlace, ReferenceCdata(text, false)) << text;
    std::string within = text;
    const std::string_view result = RemoveCdataSectionsWithin(within);
    EXPECT_EQ(result, ReferenceCdata(text, false)) << text;
    EXPECT_TRUE(result.data() >= within.data() && result.data() + result.size() <= within.data() + within.size());
  }
  // A section near the start moves the bytes before it, near the end those
  // after it: the result then ends, or begins, where the text does.
  std::string early = "ab<![CDATA[x]]>" + std::string(100, 'z');
  const std::string_view earlyResult = RemoveCdataSectionsWithin(early);
  EXPECT_EQ(earlyResult, "ab<!" + std::string(100, 'z'));
  EXPECT_EQ(earlyResult.data() + earlyResult.size(), early.data() + early.size());
  std::string late = std::string(100, 'z') + "<![CDATA[x]]>ab";
  const std::string_view lateResult = RemoveCdataSectionsWithin(late);
  EXPECT_EQ(lateResult, std::string(100, 'z') + "<!ab");
  EXPECT_EQ(lateResult.data(), late.data());
}

// Eight times the sections must cost far less than 64 times the processor
// time (the former pass moved the rest of the page at every section).
TEST(TextHelpersCdata, ManySmallSectionsCostLinearTime) {
  const auto page = [](std::size_t sections) {
    std::string text;
    for (std::size_t i = 0; i < sections; ++i) text += "<![CDATA[x]]>";
    return text + "end";
  };
  const std::string small = page(10000), large = page(80000);
  const auto cpu = [](auto work) {
    double best = 1e300;
    for (int run = 0; run < 3; ++run) {
      const std::clock_t start = std::clock();
      work();
      best = std::min(best, static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC);
    }
    return std::max(best, 1e-4);
  };
  for (const bool decode : {false, true}) {
    SCOPED_TRACE(decode);
    const auto pass = [decode](const std::string &text) {
      return decode ? DecodeCdataSections(text) : RemoveCdataSections(text);
    };
    std::string expected;
    for (int i = 0; i < 80000; ++i) expected += decode ? "<!x" : "<!";
    EXPECT_EQ(pass(large), expected + "end");
    const double ratio = cpu([&] { pass(large); }) / cpu([&] { pass(small); });
    EXPECT_LT(ratio, 24.0);
  }
}

// ---- Values in links ----------------------------------------------------------

TEST(TextHelpersLinks, ValueAfterAndQueryValue) {
  const std::string link = "http://host/feed?format=rss&t=5&UIN=%31%32";
  // ValueAfter takes the first occurrence anywhere, even inside a longer name.
  EXPECT_EQ(ValueAfter(link, "t="), "rss");
  EXPECT_EQ(ValueAfter(link, "uin="), "12");
  EXPECT_EQ(ValueAfter(link, "zz="), "");
  EXPECT_EQ(ValueAfter(link, ""), "");

  struct Case {
    std::string text, name, expected;
  };
  const Case cases[] = {
      {link, "t", "5"},
      {link, "format", "rss"},
      {link, "UIN", "12"},
      {link, "mat", ""},
      {"uin=7&x=1", "uin", "7"},
      {"a.php?x=1?b=2", "b", "2"},
      {"a.php?id=me%40host&x", "id", "me@host"},
      {"a.php?id=", "id", ""},
      {"a.php?x=1", "", ""},
      {"xmpp:%C3%A9lodie@h?MESSAGE&Nom=%C3%89lodie", "NOM", "\xC3\x89lodie"},  // decoded after lowering
      {"a.php?\xC3\x89T\xC3\x89=1", "\xC3\xA9t\xC3\xA9", "1"},
  };
  for (const auto &c : cases) EXPECT_EQ(QueryValue(c.text, c.name), c.expected) << c.text << " / " << c.name;
}

// ---- Elapsed time -------------------------------------------------------------

TEST(TextHelpersElapsed, DaysDroppedOrCountedAsHours) {
  using namespace std::chrono;
  const TElapsedClock::time_point start{hours(1000)};
  const auto now = start + hours(26) + minutes(5) + seconds(7) + milliseconds(250);
  EXPECT_EQ(ElapsedText(start, now), "26:05:07");
  EXPECT_EQ(ElapsedMs(start, now), ((2 * 60 + 5) * 60 + 7) * 1000 + 250);
  EXPECT_EQ(ElapsedMinutes(start, now), 2 * 60 + 5);
  EXPECT_DOUBLE_EQ(ElapsedHours(start, now), 2.0 + (5.0 + 7.0 / 60.0) / 60.0);
  EXPECT_EQ(ElapsedText(start, start + seconds(59)), "0:00:59");
  // a start in the future counts as no time at all
  EXPECT_EQ(ElapsedText(now, start), "0:00:00");
  EXPECT_EQ(ElapsedMs(now, start), 0);
  EXPECT_GE(ElapsedMs(TElapsedClock::now() - seconds(2)), 2000);
}

// ---- Letter case --------------------------------------------------------------

// The plain definition of the lowering: every well-formed character
// decoded, mapped by the simple Unicode mapping and written back when its
// small letter takes as many bytes; every other byte kept.
std::string ReferenceLower(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    const std::size_t length = Utf8SequenceAt(text, i, cp);
    if (length == 0) {
      out.push_back(text[i++]);
      continue;
    }
    std::string lowered;
    AppendUtf8(lowered, UnicodeSimpleLower(cp));
    out += lowered.size() == length ? lowered : std::string(text.substr(i, length));
    i += length;
  }
  return out;
}

TEST(TextHelpersCase, LettersOfEveryAlphabetAreLowered) {
  struct Case {
    std::string text, lowered;
  };
  const Case cases[] = {
      {"@AZ[`az{ HELLO, World!", "@az[`az{ hello, world!"},
      {"\xC3\x89lodie \xC3\x87" "A \xC3\x80 \xC3\x9E", "\xC3\xA9lodie \xC3\xA7" "a \xC3\xA0 \xC3\xBE"},  // "Élodie ÇA À Þ"
      {"\xC3\x97\xC3\x9F", "\xC3\x97\xC3\x9F"},                    // "×ß": no capital
      {"\xC5\x92\xC5\xA0\xC5\xB8", "\xC5\x93\xC5\xA1\xC3\xBF"},  // "ŒŠŸ"
      {"\xCE\xA3\xCE\x9F\xCE\xA6", "\xCF\x83\xCE\xBF\xCF\x86"},  // Greek "ΣΟΦ"
      {"\xD0\x94\xD0\x9E\xD0\x9C", "\xD0\xB4\xD0\xBE\xD0\xBC"},  // Cyrillic "ДОМ"
      {"\xE2\x84\xAA", "\xE2\x84\xAA"},  // the Kelvin sign: its small letter "k" is shorter, kept
      {"\xC4\xB0", "\xC4\xB0"},            // the dotted capital I: likewise
      {"\xC3\x89\xC3", "\xC3\xA9\xC3"},    // a truncated sequence at the end is kept
      {"caf\xC9 \xC0\x80", "caf\xC9 \xC0\x80"},  // stray and overlong bytes are kept
      {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},  // Deseret: a four-byte capital
  };
  for (const auto &c : cases) {
    EXPECT_EQ(Utf8LowerCase(c.text), c.lowered) << c.text;
    EXPECT_EQ(Utf8LowerCase(c.lowered), c.lowered) << c.text;  // lowering twice changes nothing more
  }
}

TEST(TextHelpersCase, FastPathEqualsThePlainDefinition) {
  // Texts of every length around the eight-byte steps: mostly ASCII (the
  // word-at-a-time path) with characters of two to four bytes and stray
  // bytes sprinkled in, or any bytes at all.
  const std::vector<std::string> others = {"\xC3\x89", "\xC3\xA9", "\xD0\x94", "\xCE\xA3", "\xE2\x84\xAA",
                                           "\xC4\xB0", "\xF0\x90\x90\x80", "\xE1\xBA\x9E", "\xC3", "\xA9",
                                           "\xFF", "\xC5\xB8"};
  std::mt19937 random(3);
  for (int round = 0; round < 5000; ++round) {
    std::string text;
    const std::size_t length = random() % 40;
    const bool anyBytes = round % 4 == 0;
    while (text.size() < length) {
      if (anyBytes) text.push_back(static_cast<char>(random() % 256));
      else if (random() % 10 == 0) text += others[random() % others.size()];
      else text.push_back(static_cast<char>(random() % 128));
    }
    const std::string lowered = Utf8LowerCase(text);
    ASSERT_EQ(lowered, ReferenceLower(text)) << round;
    ASSERT_EQ(lowered.size(), text.size()) << round;
  }
  // Every character of the Basic Multilingual Plane and beyond, one at a
  // time and behind seven ASCII bytes (the word path's tail).
  for (char32_t cp = 0x80; cp <= 0x1FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    std::string text;
    AppendUtf8(text, cp);
    const std::string behind = "ABCDEFG" + text;
    ASSERT_EQ(Utf8LowerCase(text), ReferenceLower(text)) << static_cast<unsigned>(cp);
    ASSERT_EQ(Utf8LowerCase(behind), ReferenceLower(behind)) << static_cast<unsigned>(cp);
  }
}

TEST(TextHelpersCase, StoredTextReadsUtf8AsItIsAndOtherBytesAsTheOldCodePage) {
  struct Case {
    std::string bytes, text;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"analys\xC3\xA9" "e \xE2\x82\xAC", "analys\xC3\xA9" "e \xE2\x82\xAC"},  // UTF-8 kept
      {"analys\xE9" "e \x80", "analys\xC3\xA9" "e \xE2\x82\xAC"},                 // Windows-1252
      {"\xC3\xA9 \xE9", "\xC3\x83\xC2\xA9 \xC3\xA9"},  // one stray byte: the whole text is the old code page
  };
  for (const auto &c : cases) {
    EXPECT_EQ(StoredTextToUtf8(c.bytes), c.text) << c.bytes;
    EXPECT_EQ(TextFileToUtf8(std::string(kUtf8ByteOrderMark) + c.bytes), c.text) << c.bytes;
    EXPECT_TRUE(IsValidUtf8(StoredTextToUtf8(c.bytes))) << c.bytes;
  }
  EXPECT_EQ(WellFormedUtf8("caf\xE9 \xC3\xA9"), "caf\xEF\xBF\xBD \xC3\xA9");
  EXPECT_EQ(Utf8CharCount("caf\xC3\xA9\xE9"), 5u);
}

namespace skimbolt {
namespace {

// Every byte of the old code page reads as a character of its own.
TEST(AnsiUtf8, EveryByteGoesToACharacterOfItsOwn) {
  std::set<std::string> seen;
  for (int c = 1; c < 256; ++c) {
    const std::string utf8 = AnsiToUtf8(std::string(1, static_cast<char>(c)));
    EXPECT_TRUE(IsValidUtf8(utf8)) << c;
    EXPECT_TRUE(seen.insert(utf8).second) << c;
  }
  EXPECT_EQ(AnsiToUtf8("\x80\xe9\x81"), "\xe2\x82\xac\xc3\xa9\xc2\x81");
  EXPECT_FALSE(IsValidUtf8("caf\xe9"));
}

// Control characters from pages and headers reach terminals and logs only as
// visible escapes; everything printable, UTF-8 or code page, is kept.
TEST(ControlEscapes, EveryControlCharacterBecomesVisible) {
  struct Case {
    std::string text;
    std::string display;
    std::string record;
  };
  const Case cases[] = {
      {"plain ascii \\ path", "plain ascii \\ path", "plain ascii \\\\ path"},
      {"", "", ""},
      {"a\tb", "a\tb", "a\\tb"},
      {"a\rb\nc", "a\\rb\\nc", "a\\rb\\nc"},
      {"\x1b[31mred\x1b]0;title\x07", "\\x1b[31mred\\x1b]0;title\\x07", "\\x1b[31mred\\x1b]0;title\\x07"},
      {std::string("nul\0del\x7f", 8), "nul\\x00del\\x7f", "nul\\x00del\\x7f"},
      {"\x01\x1f ", "\\x01\\x1f ", "\\x01\\x1f "},
      // C1 controls written in UTF-8, first and last; the next character is kept.
      {"\xc2\x80\xc2\x9b" "2J\xc2\x9f\xc2\xa0", "\\u0080\\u009b2J\\u009f\xc2\xa0", "\\u0080\\u009b2J\\u009f\xc2\xa0"},
      // Raw bytes 0x80..0x9F of 8-bit text; other code-page bytes kept.
      {"\x9b" "31m\x80\x9f caf\xe9", "\\x9b31m\\x80\\x9f caf\xe9", "\\x9b31m\\x80\\x9f caf\xe9"},
      // UTF-8 of two to four bytes is kept, even where its later bytes are 0x80..0x9F.
      {"\xe2\x82\xac \xf0\x9f\x98\x80 \xc3\xa9", "\xe2\x82\xac \xf0\x9f\x98\x80 \xc3\xa9",
       "\xe2\x82\xac \xf0\x9f\x98\x80 \xc3\xa9"},
      // A truncated sequence: its lead byte is kept, the stray byte after it escaped.
      {"\xe2\x82", "\xe2\\x82", "\xe2\\x82"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(EscapeControlChars(c.text), c.display) << c.display;
    EXPECT_EQ(EscapeControlChars(c.text, TControlEscaping::Record), c.record) << c.record;
    EXPECT_EQ(UnescapeControlChars(c.record), c.text) << c.record;
  }
  // Any bytes: no control character is left (the tab only in the display
  // form), and the record form reads back exactly.
  std::mt19937 random(11);
  std::uniform_int_distribution<int> byte(0, 255), length(0, 16);
  const auto isControl = [](unsigned char b) { return b < 0x20 || b == 0x7f; };
  for (int round = 0; round < 5000; ++round) {
    std::string text;
    for (int n = length(random); n > 0; --n) text.push_back(static_cast<char>(byte(random)));
    const std::string display = EscapeControlChars(text);
    const std::string record = EscapeControlChars(text, TControlEscaping::Record);
    ASSERT_TRUE(std::none_of(display.begin(), display.end(), [&](char b) { return b != '\t' && isControl(b); }));
    ASSERT_TRUE(std::none_of(record.begin(), record.end(), [&](char b) { return isControl(b); }));
    ASSERT_EQ(UnescapeControlChars(record), text) << round;
    // Made well-formed UTF-8 for display, no C1 control is left either.
    const std::string shown = EscapeControlChars(WellFormedUtf8(text));
    for (unsigned c1 = 0x80; c1 < 0xa0; ++c1)
      ASSERT_EQ(shown.find(std::string{'\xc2', static_cast<char>(c1)}), std::string::npos) << round;
  }
}

TEST(ControlEscapes, UnescapeKeepsWhatIsNoEscape) {
  const std::pair<std::string, std::string> cases[] = {
      {"a\\qb", "a\\qb"}, {"end\\", "end\\"}, {"\\x1", "\\x1"}, {"\\xg0", "\\xg0"},
      {"\\u00a0", "\\u00a0"},  // not a C1 control: never written by the escaper
      {"\\u009", "\\u009"},   {"\\X1b", "\\X1b"},
  };
  for (const auto &[escaped, text] : cases) EXPECT_EQ(UnescapeControlChars(escaped), text) << escaped;
}

}  // namespace
}  // namespace skimbolt
