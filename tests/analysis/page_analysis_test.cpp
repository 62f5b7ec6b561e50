// The page analysis and its findings: which scanners run and in what order,
// the links each reads with their kinds, where the log lines stand among the
// links, and the rule gates.

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>

#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/page/PageAnalysis.h"
#include "analysis/page/AttributeValueReader.h"
#include "analysis/page/TagScan.h"
#include "analysis/rules/RuleLists.h"
#include "catalog/MessageCatalog.h"
#include "text/CdataSections.h"
#include "text/EntityDecoding.h"
#include "text/RegexText.h"

namespace skimbolt {
namespace {

struct TTaken {
  std::string Value;
  TLinkKind Kind;
  TLinkOrigin Origin;
  bool operator==(const TTaken &) const = default;
};

std::ostream &operator<<(std::ostream &os, const TTaken &t) {
  return os << "{" << t.Value << ", " << LinkKindCode(t.Kind) << ", " << static_cast<int>(t.Origin) << "}";
}

// One page analysed the way a walker asks for it.
struct TPage {
  std::string Source;
  std::string Url = "http://site.example/dir/page.html";
  TPageAnalysisSettings Settings;
  TRuleLists Rules;
  std::uint8_t Level = 0;
  bool RulesOk = true;  // the walker lists' verdict carried from the previous page
  TPageFindings Found;

  void Analyse() {
    TPageContext page;
    page.Url = Url;
    page.Settings = Settings;
    page.Rules = &Rules;
    page.SiteLevel = Level;
    page.WalkerRulesOk = RulesOk;
    Found = AnalysePage(Source, page);
  }

  std::vector<TTaken> Taken() const {
    std::vector<TTaken> taken;
    for (const TFoundLink &link : Found.Links)
      taken.push_back({std::string(Found.ValueOf(link)), link.Kind, link.Origin});
    return taken;
  }
  std::vector<std::string> Values() const {
    std::vector<std::string> values;
    for (const TFoundLink &link : Found.Links) values.emplace_back(Found.ValueOf(link));
    return values;
  }
  std::vector<std::string> Log() const {
    std::vector<std::string> lines;
    for (const TFindingsLine &line : Found.Lines) lines.push_back(line.Text);
    return lines;
  }
  // The verdict the walker keeps after this page.
  bool RulesOkAfter() const { return Found.WalkerRulesOk.value_or(RulesOk); }
};

void AddRule(TManagedRegEx &list, const std::string &pattern) {
  TRuleRow row;
  row.RE = pattern;
  row.EN = "1";
  list.AddRow(row);
}

std::string Msg(const TPage &page, int id) { return page.Url + GetCatalogText(id); }

const std::string kMeta = "<meta http-equiv=\"refresh\" content=\"5; url=/moved.html\">";

TEST(PageAnalysis, ScannersRunInOrderWithTheirOriginsKindsAndLogLinesBetween) {
  TPage page;
  page.Settings.HandleXML = true;
  // The presence scanners keep presence links only: a page link ends the
  // reading of their tag.
  page.Source =
      "<script src=\"http://mystatus.skype.com/smallicon/sid\" src=\"/s.js\"></script>"
      "<img src=\"/i.png\" src=\"http://opi.yahoo.com/online?u=yid\">"
      "<img src=\"http://api.oscar.aol.com/presence/aid\">" +
      kMeta + "<iframe src=\"/f.html\"></iframe><a href=\"/a.html\">a</a><a href=\"xmpp:me@example.org\">" +
      "<link rel=x href=\"https://site.example/l.css\">";
  page.Analyse();
  const std::vector<TTaken> expected = {
      {"/moved.html", kLinkPage, TLinkOrigin::MetaRefresh},
      {"https://site.example/l.css", kLinkSecurePage, TLinkOrigin::LinkElement},
      {"/a.html", kLinkPage, TLinkOrigin::Anchor},
      {"xmpp:me@example.org", kLinkXmpp, TLinkOrigin::Anchor},
      {"/f.html", kLinkPage, TLinkOrigin::Frame},
      {"http://api.oscar.aol.com/presence/aid", kLinkAolPresence, TLinkOrigin::PresenceImage},
      {"http://mystatus.skype.com/smallicon/sid", kLinkSkypeStatusImage, TLinkOrigin::PresenceScript},
  };
  EXPECT_EQ(page.Taken(), expected);
  // Each scanner's line comes before the links it read, so that the walker
  // writes them where the scanners wrote them.
  struct TLine {
    int Id;
    std::size_t BeforeLink;
  };
  const std::vector<TLine> lines = {{519, 0}, {515, 1}, {504, 2}, {503, 4}, {521, 5}, {522, 6}};
  ASSERT_EQ(page.Found.Lines.size(), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(page.Found.Lines[i].Text, Msg(page, lines[i].Id)) << i;
    EXPECT_EQ(page.Found.Lines[i].BeforeLink, lines[i].BeforeLink) << i;
  }
  EXPECT_TRUE(page.Found.Completed);
  EXPECT_FALSE(page.Found.Rejected);
  EXPECT_FALSE(page.Found.Failure);
}

TEST(PageAnalysis, OptionsSwitchScannersOff) {
  TPage page;
  page.Settings.HandleMetaRedirects = false;
  page.Settings.HandleXML = false;
  page.Settings.HandleFrames = false;
  page.Settings.FinderIMPresence = false;
  page.Source = kMeta + "<link href=\"/l\"><frame src=\"/f\"><img src=\"http://opi.yahoo.com/i\"><a href=\"/a\">";
  page.Analyse();
  EXPECT_EQ(page.Values(), std::vector<std::string>{"/a"});
  EXPECT_EQ(page.Log(), std::vector<std::string>{Msg(page, 504)});
}

TEST(PageAnalysis, NoDetailLinesWhenNoneAreWanted) {
  TPage page;
  page.Source = kMeta + "<a href=\"/a\">";
  TPageContext context;
  context.Url = page.Url;
  context.Rules = &page.Rules;
  context.LogsDetail = false;
  const TPageFindings found = AnalysePage(page.Source, context);
  EXPECT_TRUE(found.Lines.empty());
  EXPECT_EQ(found.Links.size(), 2u);
}

TEST(PageAnalysis, EachDistinctTagOnceAndContainedTagsDropped) {
  TPage page;
  page.Settings.FinderIMPresence = false;
  // The second anchor is the tail of the first one; the third repeats the first.
  page.Source = "<a title=<a href=/x> <a href=/x> <A HREF=/y> <a title=<a href=/x>";
  page.Analyse();
  EXPECT_EQ(page.Values(), (std::vector<std::string>{"/x", "/y"}));
}

TEST(PageAnalysis, MetaRefreshNeedsMoreThanThirtyCharactersAndQuotedValue) {
  struct Case {
    std::string page;
    std::string link;  // "" when none is read
  };
  const std::vector<Case> cases = {
      {"<meta http-equiv=\"refresh\" cc>", ""},                  // 30 characters
      {"<meta http-equiv=\"refresh\"url=/>", "/"},              // 32 characters
      {"<meta http-equiv=\"refresh\">", ""},                     // 27 characters
      {"<meta http-equiv=refresh content=\"0; url=/next.html\">", ""},
      {"<META HTTP-EQUIV=\"REFRESH\" CONTENT=\"0; URL=/next.html\">", "/next.html"},
      {"<meta name=x http-equiv=\"refresh\" content=\"0;url=/n\">", "/n"},
  };
  for (const auto &c : cases) {
    TPage page;
    page.Source = c.page;
    page.Analyse();
    const std::vector<TTaken> expected =
        c.link.empty() ? std::vector<TTaken>{} : std::vector<TTaken>{{c.link, kLinkPage, TLinkOrigin::MetaRefresh}};
    EXPECT_EQ(page.Taken(), expected) << c.page;
  }
}

TEST(PageAnalysis, XmlFeedElementsFollowedOnlyInLowerCaseAndFramesSkipped) {
  TPage page;
  page.Settings.HandleXML = true;
  page.Settings.HandleFrames = true;
  page.Settings.FinderIMPresence = false;
  page.Source =
      "<?xml version=\"1.0\"?><rss><link>http://feed.example/a</link><LINK>http://feed.example/b</LINK>"
      "<id>/c</id><link></link><link>http://feed.example/d</LINK><frame src=\"/f\"></rss>";
  page.Analyse();
  const std::vector<TTaken> expected = {
      {"http://feed.example/a", kLinkPage, TLinkOrigin::XmlElement},
      {"/c", kLinkPage, TLinkOrigin::XmlElement},
  };
  EXPECT_EQ(page.Taken(), expected);
  const auto log = page.Log();
  EXPECT_EQ(std::count(log.begin(), log.end(), Msg(page, 516)), 2);
  EXPECT_EQ(std::count(log.begin(), log.end(), Msg(page, 503)), 0);
}

TEST(PageAnalysis, XmlElementsNeedTheXmlOption) {
  TPage page;
  page.Settings.HandleXML = false;
  page.Source = "<?xml version=\"1.0\"?><link>http://feed.example/a</link>";
  page.Analyse();
  EXPECT_TRUE(page.Found.Links.empty());
}

TEST(PageAnalysis, IsXmlDocumentAllowsEighteenLeadingCharacters) {
  const std::string pad18(18, ' ');
  EXPECT_TRUE(IsXmlDocument("<?xml version=\"1.0\"?>"));
  EXPECT_TRUE(IsXmlDocument(pad18 + "<?xml"));
  EXPECT_FALSE(IsXmlDocument(pad18 + " <?xml"));
  EXPECT_FALSE(IsXmlDocument("<?XML version=\"1.0\"?>"));
  EXPECT_FALSE(IsXmlDocument("<html>"));
  // Against the plain definition (the first occurrence anywhere in the text
  // begins before position 19), the mark at every place near the limit, with
  // and without a later one.
  for (std::size_t at = 0; at < 30; ++at) {
    for (const std::string &tail :
         std::vector<std::string>{"", "<?xml", "x<?xml<?xml", std::string(100, 'y') + "<?xml"}) {
      for (const std::string &mark : std::vector<std::string>{"<?xml", "<?xm", "<<?xml"}) {
        const std::string text = std::string(at, ' ') + mark + tail;
        const std::size_t first = text.find("<?xml");
        EXPECT_EQ(IsXmlDocument(text), first != std::string::npos && first < 19) << text;
        const std::string cut = text.substr(0, at + 2);
        EXPECT_EQ(IsXmlDocument(cut), cut.find("<?xml") < 19) << cut;
      }
    }
  }
}

TEST(PageAnalysis, CdataContentRemovedOrDecodedAndThePreparedTextReturned) {
  const std::string page = "<![CDATA[<a href=\"/inside\">]]><a href=\"/outside\">";
  for (const bool handle : {false, true}) {
    TPage p;
    p.Settings.HandleCDATA = handle;
    p.Source = page;
    p.Analyse();
    const auto values = p.Values();
    const bool inside = std::find(values.begin(), values.end(), "/inside") != values.end();
    EXPECT_EQ(inside, handle);
    EXPECT_NE(std::find(values.begin(), values.end(), "/outside"), values.end());
    EXPECT_EQ(p.Found.Text.find("CDATA"), std::string::npos);
    EXPECT_EQ(p.Found.Text.find("/inside") != std::string::npos, handle);
  }
}

// The prepared text of every pairing of the CDATA and pre-cleaning options
// equals the two steps done one after the other on copies: sections at the
// start, in the middle and at the end, several, unterminated, an escape cut
// by a section, a text without one.
TEST(PageAnalysis, PreparedTextEqualsTheStepsOneAfterTheOther) {
  const std::string pages[] = {
      "<![CDATA[x]]><a href=\"/a&amp;b\">tail",
      "head &lt;<a href=\"/p\"> <script>//<![CDATA[\nvar x = 1 &amp;&amp; 2;\n//]]>\n</script> more &#65;",
      "text &eacute; then <![CDATA[&lt;a]]>",
      "&am<![CDATA[x]]>p;y<![cdata[1]]]]>z<![CDATA[open",
      "no section &quot;here&quot;",
      "]]> before <![CDATA[a]]>",
  };
  for (const std::string &page : pages) {
    for (const bool handle : {false, true}) {
      for (const bool clean : {false, true}) {
        TPage p;
        p.Settings.HandleCDATA = handle;
        p.Settings.PreClean = clean;
        p.Source = page;
        p.Analyse();
        std::string expected = handle ? DecodeCdataSections(page) : RemoveCdataSections(page);
        if (clean) expected = DecodeEscapes(expected, false);
        EXPECT_EQ(p.Found.Text, expected) << page << " " << handle << clean;
      }
    }
  }
}

// Page after page with one room (its storage reused and given back) finds
// what a fresh analysis of each page finds: a page of many links after one
// of few and the reverse, pages of every scanner, an XML feed, a page with
// no tag, a page refused by the walker lists.
TEST(PageAnalysis, PagesAnalysedWithOneRoomEqualFreshAnalyses) {
  std::string many;
  for (int i = 0; i < 5000; ++i) many += "<a href=\"/p" + std::to_string(i) + "\"> ";
  const std::string pages[] = {
      "<a href=\"/a\"><a href=\"/b\">",
      many,
      "<meta http-equiv=\"refresh\" content=\"0; url=http://site.example/next.html\"><iframe src=\"/f\">",
      "<IMG SRC=\"http://opi.yahoo.com/online?u=x\"><script src=\"http://mystatus.skype.com/balloon/y\">",
      "<?xml version=\"1.0\"?><feed><link>http://x.example/</link><id>http://y.example/</id></feed>",
      "no tags at all",
      many.substr(0, 3000),
      "x &amp; <![CDATA[y]]> &#65; <a href=\"/e&amp;f\"> &amp;lt; " + many.substr(0, 500),
      "needle <a href=\"/refused\">",
  };
  TRuleLists rules;
  AddRule(rules.WalkerExclusion, "needle");
  TPageAnalysisRoom room;
  for (int pass = 0; pass < 2; ++pass) {
    for (const std::string &source : pages) {
      TPageContext page;
      page.Url = "http://site.example/";
      page.Settings.HandleXML = true;
      page.Settings.LinkIEMode = 2;
      page.Rules = &rules;
      page.SiteLevel = 1;
      TPageFindings reused = AnalysePage(source, page, room);
      const TPageFindings fresh = AnalysePage(source, page);
      ASSERT_EQ(reused.Text, fresh.Text);
      ASSERT_EQ(reused.Links.size(), fresh.Links.size()) << source.substr(0, 60);
      for (std::size_t i = 0; i < fresh.Links.size(); ++i) {
        ASSERT_EQ(reused.ValueOf(reused.Links[i]), fresh.ValueOf(fresh.Links[i]));
        ASSERT_EQ(reused.Links[i].Kind, fresh.Links[i].Kind);
        ASSERT_EQ(reused.Links[i].Origin, fresh.Links[i].Origin);
      }
      ASSERT_EQ(reused.Lines.size(), fresh.Lines.size());
      ASSERT_EQ(reused.Rejected, fresh.Rejected);
      ASSERT_EQ(reused.Completed, fresh.Completed);
      room.Recycle(std::move(reused));
    }
  }
}

TEST(PageAnalysis, PreCleaningDecodesEscapesBeforeScanning) {
  for (const bool clean : {false, true}) {
    TPage page;
    page.Settings.PreClean = clean;
    page.Source = "&lt;a href=\"/x\"&gt;";
    page.Analyse();
    EXPECT_EQ(page.Found.Links.size(), clean ? 1u : 0u);
  }
}

TEST(PageAnalysis, TagsWithHighOrNulBytesAreFound) {
  const std::vector<std::string> values = {std::string("/caf\xE9"), std::string("/caf\xC3\xA9.html"),
                                           std::string("/x\0y", 4)};
  for (const auto &value : values) {
    TPage page;
    page.Source = "<a href=\"" + value + "\"><a href=\"/plain\">";
    page.Analyse();
    EXPECT_EQ(page.Values(), (std::vector<std::string>{value, "/plain"}));
  }
}

TEST(PageAnalysis, UpperCaseImageFoundByPresenceScanner) {
  TPage page;
  page.Source = "<IMG SRC=\"http://opi.yahoo.com/online?u=x\">";
  page.Analyse();
  EXPECT_EQ(page.Taken(),
            (std::vector<TTaken>{{"http://opi.yahoo.com/online?u=x", kLinkYahooPresence, TLinkOrigin::PresenceImage}}));
}

TEST(PageAnalysis, WalkerRulesGate) {
  struct Case {
    int mode;
    std::uint8_t level;
    bool listMatches;
    bool carried;  // the verdict of the previous page
    bool expectOk;
  };
  const std::vector<Case> cases = {
      {0, 1, true, true, true},   {1, 1, true, true, true},   {1, 1, false, true, false},
      {2, 1, true, true, false},  {2, 1, false, true, true},  {1, 0, false, true, true},
      {2, 0, true, true, true},   {1, 0, true, false, false}, {0, 0, true, false, true},
      {1, 1, true, false, true},
  };
  for (const auto &c : cases) {
    TPage page;
    page.Settings.LinkIEMode = c.mode;
    page.Level = c.level;
    page.RulesOk = c.carried;
    AddRule(page.Rules.WalkerInclusion, c.listMatches ? "needle" : "absent");
    AddRule(page.Rules.WalkerExclusion, c.listMatches ? "needle" : "absent");
    page.Source = "needle <a href=\"/x\">";
    page.Analyse();
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " level " << int(c.level) << " match "
                                      << c.listMatches << " carried " << c.carried);
    EXPECT_EQ(page.RulesOkAfter(), c.expectOk);
    EXPECT_EQ(page.Found.Rejected, !c.expectOk);
    EXPECT_EQ(page.Found.Links.empty(), !c.expectOk);
    EXPECT_EQ(page.Found.Completed, c.expectOk);
  }
}

TEST(PageAnalysis, EmptyInclusionListRefusesFoundSitesOnly) {
  for (const std::uint8_t level : {0, 1}) {
    TPage page;
    page.Settings.LinkIEMode = 1;
    page.Level = level;
    page.Source = "<a href=\"/x\">";
    page.Analyse();
    EXPECT_EQ(page.RulesOkAfter(), level == 0);
    // A site the user entered keeps the verdict it had.
    EXPECT_EQ(page.Found.WalkerRulesOk.has_value(), level != 0);
  }
}

TEST(PageAnalysis, ScannerRulesGateCollectionOnly) {
  struct Case {
    int mode;
    bool listMatches;
    bool expectAllowed;
  };
  const std::vector<Case> cases = {{0, false, true}, {1, true, true}, {1, false, false}, {2, true, false},
                                   {2, false, true}};
  for (const auto &c : cases) {
    TPage page;
    page.Settings.MailIEMode = c.mode;
    AddRule(page.Rules.ScannerInclusion, c.listMatches ? "needle" : "absent");
    AddRule(page.Rules.ScannerExclusion, c.listMatches ? "needle" : "absent");
    page.Source = "needle <a href=\"/x\">";
    page.Analyse();
    EXPECT_EQ(page.Found.CollectAllowed, std::optional<bool>(c.expectAllowed)) << c.mode << " " << c.listMatches;
    EXPECT_EQ(page.Found.Links.size(), 1u);  // page links are read either way
  }
}

TEST(PageAnalysis, AFailedRuleIsALogLineAndTheAnalysisGoesOn) {
  TPage page;
  page.Level = 1;
  page.Settings.LinkIEMode = 1;
  AddRule(page.Rules.WalkerInclusion, "(unclosed");
  AddRule(page.Rules.WalkerInclusion, "needle");
  page.Source = "needle <a href=\"/x\">";
  page.Analyse();
  ASSERT_FALSE(page.Found.Lines.empty());
  EXPECT_EQ(page.Found.Lines[0].BeforeLink, 0u);
  EXPECT_EQ(page.Found.Lines[0].Text.rfind(page.Url, 0), 0u);
  EXPECT_NE(page.Found.Lines[0].Text.find("(unclosed"), std::string::npos);
  EXPECT_TRUE(page.RulesOkAfter());
  EXPECT_EQ(page.Values(), std::vector<std::string>{"/x"});
  EXPECT_FALSE(page.Found.Failure);
}

// ---- The one-pass tag finder against the tag patterns it replaces ----

// Any byte but ">" inside a tag (NUL and bytes of 0x80 and above included).
const char *const kPatterns[kTagKindCount] = {
    "(?i-g)(<a\\s[^>]+>)",
    "(?i-g)(<link\\s[^>]+>)",
    "(?i-g)(<i?frame\\s[^>]+>)",
    "(?i-g)(<img\\s[^>]+>)",
    "(?i-g)(<script\\s[^>]+>)",
};

void ExpectSameAsPatterns(const std::string &text) {
  const TTagScan scan = ScanTags(text);
  for (std::size_t k = 0; k < kTagKindCount; ++k) {
    const TStringList reference = FindAllMatches(kPatterns[k], text, 5000);
    const std::vector<std::string> found(scan.Tags[k].begin(), scan.Tags[k].end());
    EXPECT_EQ(found, reference) << "kind " << k << " in: " << text;
  }
}

TEST(TagScan, MatchesTheTagPatternsOnTrickyTexts) {
  const std::vector<std::string> texts = {
      "<a >",
      "<a  >",
      "<a\thref=x>",
      "<a\vx>",
      "<abbr title=x>",
      "<a <img src=x>",
      "<iframe src=x><frame src=y><IFRAME SRC=x>",
      "<ifram src=x>",
      "<a href=x",
      "<a href=\"x\"><a href=\"x\">",
      "<a x=<a y=<a z>",
      "<a y=<a z> <a z>",
      "<a z> <a y=<a z>",
      "<script src=a.js><SCRIPT src=a.js>",
      std::string("<a \x01>"),
      std::string("<a x\xC2\xB5y> <a ok>"),
      std::string("<a x\0y> <a ok>", 13),
      "<<a <<a b>>",
      "<link\nrel=x\nhref=y>",
      "",
  };
  for (const auto &text : texts) ExpectSameAsPatterns(text);
  // A byte that is no UTF-8 (a page in another charset than it said) matches
  // no pattern, but the finder still keeps it inside its tag.
  const TTagScan scan = ScanTags("<a x\xB5y> <a ok>");
  EXPECT_EQ(std::vector<std::string>(scan.Tags[0].begin(), scan.Tags[0].end()),
            (std::vector<std::string>{"<a x\xB5y>", "<a ok>"}));
}

TEST(TagScan, MatchesTheTagPatternsOnGeneratedTexts) {
  const std::vector<std::string> pieces = {"<a ", "<A\t", "<img ", "<iframe ", "<frame ", "<link ", "<script ",
                                           ">",   " ",    "x",    "=",       "\"",      "<",      "\xE2\x82\xAC",
                                           "<ab", "/",    "<a",   "\n", std::string(1, '\0'), "\xC3\xA9"};
  std::mt19937 random(7);
  for (int round = 0; round < 400; ++round) {
    std::string text;
    const int length = static_cast<int>(random() % 30);
    for (int i = 0; i < length; ++i) text += pieces[random() % pieces.size()];
    ExpectSameAsPatterns(text);
  }
  // Few distinct pieces, long texts: the same tags come back many times,
  // whole or as the tail of a tag that holds others, in either order.
  const std::vector<std::string> repeating = {"<a x>", "<a y=", "<a x", ">", " ", "<img z>", "<img z"};
  for (int round = 0; round < 300; ++round) {
    std::string text;
    const int length = static_cast<int>(random() % 80);
    for (int i = 0; i < length; ++i) text += repeating[random() % repeating.size()];
    ExpectSameAsPatterns(text);
  }
  // Tags of every length around the eight-byte steps of the whole tags'
  // hash, differing in one byte anywhere, most of them several times.
  for (std::size_t width = 1; width <= 20; ++width) {
    std::string text;
    for (int i = 0; i < 120; ++i) {
      std::string tag = "<a " + std::string(width, 'x') + ">";
      tag[3 + random() % width] = static_cast<char>('a' + random() % 3);
      text += tag;
    }
    ExpectSameAsPatterns(text);
  }
}

// A scan into a value already used (its lists and tables reused) finds what
// a fresh scan finds: texts one after the other, many tags then few, few
// then many, repeated tags, tags nested in tags, empty texts.
TEST(TagScan, AScanIntoAUsedValueEqualsAFreshScan) {
  const std::vector<std::string> pieces = {"<a x>", "<a y=", "<A\tz>", ">", " ", "<img s>", "<link h>",
                                           "<script s>", "<iframe f>", "<a ", "x"};
  std::mt19937 random(31);
  TTagScan reused;
  for (int round = 0; round < 600; ++round) {
    std::string text;
    // Every few rounds a page of many distinct anchors, so that the tables
    // grew on the last page.
    if (round % 7 == 0)
      for (int i = 0; i < 300; ++i) text += "<a href=\"/p" + std::to_string(random() % 200) + "\">";
    const int length = static_cast<int>(random() % 40);
    for (int i = 0; i < length; ++i) text += pieces[random() % pieces.size()];
    ScanTags(text, reused);
    const TTagScan fresh = ScanTags(text);
    for (std::size_t k = 0; k < kTagKindCount; ++k) ASSERT_EQ(reused.Tags[k], fresh.Tags[k]) << k << " " << text;
  }
}

// Processor time of `work` (best of three runs).
template <typename F>
double BestCpuSeconds(F work) {
  double best = 1e300;
  for (int run = 0; run < 3; ++run) {
    const std::clock_t start = std::clock();
    work();
    best = std::min(best, static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC);
  }
  return best;
}

// Texts that made the tag reading quadratic: one tag holding thousands of
// tags of its kind (every tail remembered), and one value keyword repeated
// with values running to the end of the tag. Eight times the text must cost
// far less than 64 times the time.
TEST(TagScan, AdversarialTagsCostLinearTime) {
  const auto nestedTag = [](std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += "<a x";
    return text + ">";
  };
  const auto repeatedKeyword = [](std::size_t count) {
    std::string text = "<a ";
    for (std::size_t i = 0; i < count; ++i) text += "href=x";
    return text + ">";
  };
  const std::size_t small = 20000, large = 8 * small;
  const std::string nestedSmall = nestedTag(small), nestedLarge = nestedTag(large);
  const double nestedRatio = BestCpuSeconds([&] { ScanTags(nestedLarge); }) /
                             std::max(1e-4, BestCpuSeconds([&] { ScanTags(nestedSmall); }));
  EXPECT_LT(nestedRatio, 24.0);
  const std::string keywordSmall = repeatedKeyword(small), keywordLarge = repeatedKeyword(large);
  const auto readAll = [](const std::string &tag) {
    TAttributeValueReader reader("href=", tag);
    std::string value;
    std::size_t count = 0;
    while (reader.Next(value)) ++count;
    return count;
  };
  // Only the values within kMaxValueBytes of the tag's end are links: 6k - 5 <= 8192.
  EXPECT_EQ(readAll(keywordSmall), 1366u);
  EXPECT_EQ(readAll(keywordLarge), 1366u);
  const double keywordRatio = BestCpuSeconds([&] { readAll(keywordLarge); }) /
                              std::max(1e-4, BestCpuSeconds([&] { readAll(keywordSmall); }));
  EXPECT_LT(keywordRatio, 24.0);
}

TEST(FindMetaTag, FirstMatchingTagOrEmpty) {
  const std::string page = "<meta name=\"a\" content=\"1\"><meta name=\"b\" content=\"2\"><meta name=\"b\" x>";
  EXPECT_EQ(FindMetaTag("name", "b", page), "<meta name=\"b\" content=\"2\">");
  EXPECT_EQ(FindMetaTag("name", "c", page), "");
  EXPECT_EQ(FindMetaTag("NAME", "A", page), "<meta name=\"a\" content=\"1\">");
}

// FindMetaTag skips its search when the text cannot hold a match; checked
// against the plain definition (the first result of the whole search) on
// generated pages: the attribute in any case, the value's "s" as a long s
// and a name's "k" as a Kelvin sign (which the engine folds to them),
// unquoted or cut values, bytes the tag may not hold, no tag at all, names
// that are pattern, and the empty text.
TEST(FindMetaTag, PreTestEqualsThePlainSearch) {
  const auto plain = [](std::string_view name, std::string_view value, const std::string &text) {
    const std::string pattern = "(?i-g)(<meta\\s([\\x01-\\x3D]|[\\x3F-\\x7F])*?" + std::string(name) + "=\"" +
                                std::string(value) + "\"([\\x01-\\x3D]|[\\x3F-\\x7F])*?>)";
    const TStringList found = FindAllMatches(pattern, text, 5000);
    return found.empty() ? std::string() : found.front();
  };
  const std::vector<std::string> pieces = {"<p>text</p>", "<a href=\"p.html\">", "=", "-", "\"", ">", " ", "refresh"};
  const std::vector<std::string> opens = {"<meta ", "<META\t", "<meta\n", "<meta", "<metax "};
  const std::vector<std::string> fillers = {"", " content=\"5; url=http://x/y\" ", "\x80", " a=b "};
  const std::vector<std::string> attributes = {"http-equiv=", "HTTP-Equiv=", "http-equiv ", "name=", "NAME=",
                                               std::string(70, 'N') + "="};
  const std::vector<std::string> values = {"\"refresh\"", "\"REFRESH\"", "\"refre\xC5\xBF" "h\"", "refresh",
                                           "\"refres", "\"keywords\"", "\"\xE2\x84\xAA" "eywords\"", "\"\"", "\"x\""};
  const std::string longName(70, 'n');  // longer than the pre-test's needle
  const std::pair<std::string_view, std::string_view> searches[] = {
      {"http-equiv", "refresh"}, {"name", "keywords"}, {"n\xE2\x84\xAA" "me", "x"}, {"http.equiv", "refresh"}, {"", ""},
      {longName, "x"}};
  const auto pick = [](std::mt19937 &random, const std::vector<std::string> &from) {
    return from[random() % from.size()];
  };
  std::mt19937 random(23);
  int found = 0;
  for (int round = 0; round < 4000; ++round) {
    std::string text;
    for (std::size_t k = random() % 5; k > 0; --k) {
      if (random() % 3 == 0) {
        text += pick(random, pieces);
      } else {
        text += pick(random, opens) + pick(random, fillers) + pick(random, attributes) + pick(random, values) +
                pick(random, fillers) + (random() % 4 ? ">" : "");
      }
    }
    for (const auto &[name, value] : searches) {
      const std::string expected = plain(name, value, text);
      found += !expected.empty();
      ASSERT_EQ(FindMetaTag(name, value, text), expected) << name << " " << value << " in " << text;
    }
  }
  EXPECT_GT(found, 400);  // pages with a tag are well represented
}

// The pre-test skips the search on texts of up to 128 KiB only, where the
// search can never fail on the engine's limits: at twice that size, the
// texts that spend the most of them still end without a failure.
TEST(FindMetaTag, NoSearchFailsOnTextsThePreTestMaySkip) {
  constexpr std::size_t kSize = 2 * 128 * 1024;
  const std::string pattern =
      "(?i-g)(<meta\\s([\\x01-\\x3D]|[\\x3F-\\x7F])*?http-equiv=\"refresh\"([\\x01-\\x3D]|[\\x3F-\\x7F])*?>)";
  const auto repeat = [](std::string head, std::string_view unit) {
    while (head.size() < kSize) head += unit;
    return head;
  };
  const std::string texts[] = {repeat("<meta ", "a"), repeat("", "<meta a"), repeat("", "<"),
                               repeat("<meta ", "http-equiv=\"refre "), repeat("", "<meta http-equiv=\"refresh ")};
  for (const std::string &text : texts) {
    EXPECT_NO_THROW(FindAllMatches(pattern, text, 5000)) << text.substr(0, 40);
    EXPECT_EQ(FindMetaTag("http-equiv", "refresh", text), "");
  }
}

}  // namespace
}  // namespace skimbolt
