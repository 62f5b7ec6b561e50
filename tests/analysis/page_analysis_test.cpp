// The page analysis against a fake walker: which scanners run and in what
// order, what each hands to the link intake, and the rule gates.

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>

#include <random>
#include <string>
#include <vector>

#include "analysis/page/PageAnalysis.h"
#include "analysis/page/AttributeValueReader.h"
#include "analysis/page/TagScan.h"
#include "analysis/rules/RuleLists.h"
#include "catalog/MessageCatalog.h"
#include "text/RegexText.h"

namespace skimbolt {
namespace {

struct TTaken {
  std::string Keyword;
  std::string Text;
  int MinKind;
  bool operator==(const TTaken &) const = default;
};

std::ostream &operator<<(std::ostream &os, const TTaken &t) {
  return os << "{" << t.Keyword << ", " << t.Text << ", " << t.MinKind << "}";
}

class FakeHost : public IPageAnalysisHost {
 public:
  std::string Source;
  std::string Url = "http://site.example/dir/page.html";
  TPageAnalysisSettings Settings;
  TRuleLists Rules;
  std::uint8_t Level = 0;
  bool RulesOk = true;
  bool CollectAllowed = false;
  int PagesRejected = 0;
  bool FirstPage = true;
  int RefererUpdates = 0;
  std::vector<TTaken> Taken;
  std::vector<std::string> Log;

  std::string &PageSource() override { return Source; }
  const std::string &PageUrl() const override { return Url; }
  TPageAnalysisSettings AnalysisSettings() const override { return Settings; }
  const TRuleLists &AnalysisRuleLists() const override { return Rules; }
  std::uint8_t SiteLevel() const override { return Level; }
  bool WalkerRulesOk() const override { return RulesOk; }
  void SetWalkerRulesOk(bool ok) override { RulesOk = ok; }
  void SetCollectAllowed(bool allowed) override { CollectAllowed = allowed; }
  void AddPageRejected() override { ++PagesRejected; }
  void ClearFirstPage() override { FirstPage = false; }
  void TakeLinks(std::string_view keyword, std::string_view text, int minKind) override {
    Taken.push_back({std::string(keyword), std::string(text), minKind});
  }
  void LogDetail(const std::string &line) override { Log.push_back(line); }
  void UpdateReferer() override { ++RefererUpdates; }

  std::vector<std::string> TakenTexts() const {
    std::vector<std::string> texts;
    for (const auto &t : Taken) texts.push_back(t.Text);
    return texts;
  }
};

void AddRule(TManagedRegEx &list, const std::string &pattern) {
  TRuleRow row;
  row.RE = pattern;
  row.EN = "1";
  list.AddRow(row);
}

std::string Msg(const FakeHost &host, int id) { return host.Url + GetCatalogText(id); }

const std::string kMeta = "<meta http-equiv=\"refresh\" content=\"5; url=/moved.html\">";

TEST(PageAnalysis, ScannersRunInOrderWithTheirKeywordsAndMinimumKinds) {
  FakeHost host;
  host.Settings.HandleXML = true;
  host.Source = "<script src=\"/s.js\"></script><img src=\"/i.png\">" + kMeta +
                "<iframe src=\"/f.html\"></iframe><a href=\"/a.html\">a</a><link rel=x href=\"/l.css\">";
  AnalysePage(host);
  const std::vector<TTaken> expected = {
      {"url=", kMeta, 0},
      {"href=", "<link rel=x href=\"/l.css\">", 0},
      {"href=", "<a href=\"/a.html\">", 0},
      {"src=", "<iframe src=\"/f.html\">", 0},
      {"src=", "<img src=\"/i.png\">", 300},
      {"src=", "<script src=\"/s.js\">", 300},
  };
  EXPECT_EQ(host.Taken, expected);
  const std::vector<std::string> log = {Msg(host, 519), Msg(host, 515), Msg(host, 504),
                                        Msg(host, 503), Msg(host, 521), Msg(host, 522)};
  EXPECT_EQ(host.Log, log);
  EXPECT_FALSE(host.FirstPage);
  EXPECT_EQ(host.RefererUpdates, 1);
}

TEST(PageAnalysis, OptionsSwitchScannersOff) {
  FakeHost host;
  host.Settings.HandleMetaRedirects = false;
  host.Settings.HandleXML = false;
  host.Settings.HandleFrames = false;
  host.Settings.FinderIMPresence = false;
  host.Source = kMeta + "<link href=\"/l\"><frame src=\"/f\"><img src=\"/i\"><a href=\"/a\">";
  AnalysePage(host);
  EXPECT_EQ(host.TakenTexts(), std::vector<std::string>{"<a href=\"/a\">"});
  EXPECT_EQ(host.Log, std::vector<std::string>{Msg(host, 504)});
}

TEST(PageAnalysis, EachDistinctTagOnceAndContainedTagsDropped) {
  FakeHost host;
  host.Settings.FinderIMPresence = false;
  // The second anchor is the tail of the first one; the third repeats the first.
  host.Source = "<a title=<a href=/x> <a href=/x> <A HREF=/y> <a title=<a href=/x>";
  AnalysePage(host);
  EXPECT_EQ(host.TakenTexts(), (std::vector<std::string>{"<a title=<a href=/x>", "<A HREF=/y>"}));
}

TEST(PageAnalysis, MetaRefreshNeedsMoreThanThirtyCharactersAndQuotedValue) {
  struct Case {
    std::string page;
    bool taken;
  };
  const std::vector<Case> cases = {
      {"<meta http-equiv=\"refresh\" cc>", false},  // 30 characters
      {"<meta http-equiv=\"refresh\" c=1>", true},  // 31 characters
      {"<meta http-equiv=\"refresh\">", false},                    // 27 characters
      {"<meta http-equiv=refresh content=\"0; url=/next.html\">", false},
      {"<META HTTP-EQUIV=\"REFRESH\" CONTENT=\"0; URL=/next.html\">", true},
      {"<meta name=x http-equiv=\"refresh\" content=\"0;url=/n\">", true},
  };
  for (const auto &c : cases) {
    FakeHost host;
    host.Source = c.page;
    AnalysePage(host);
    const bool taken = !host.Taken.empty() && host.Taken[0].Keyword == "url=";
    EXPECT_EQ(taken, c.taken) << c.page;
    if (taken) { EXPECT_EQ(host.Taken[0].Text, c.page); }
  }
}

TEST(PageAnalysis, XmlFeedElementsFollowedOnlyInLowerCaseAndFramesSkipped) {
  FakeHost host;
  host.Settings.HandleXML = true;
  host.Settings.HandleFrames = true;
  host.Settings.FinderIMPresence = false;
  host.Source =
      "<?xml version=\"1.0\"?><rss><link>http://feed.example/a</link><LINK>http://feed.example/b</LINK>"
      "<id>/c</id><link></link><link>http://feed.example/d</LINK><frame src=\"/f\"></rss>";
  AnalysePage(host);
  const std::vector<TTaken> expected = {
      {"href=", "<a href=\"http://feed.example/a\">", 0},
      {"href=", "<a href=\"/c\">", 0},
  };
  EXPECT_EQ(host.Taken, expected);
  EXPECT_EQ(std::count(host.Log.begin(), host.Log.end(), Msg(host, 516)), 2);
  EXPECT_EQ(std::count(host.Log.begin(), host.Log.end(), Msg(host, 503)), 0);
}

TEST(PageAnalysis, XmlElementsNeedTheXmlOption) {
  FakeHost host;
  host.Settings.HandleXML = false;
  host.Source = "<?xml version=\"1.0\"?><link>http://feed.example/a</link>";
  AnalysePage(host);
  EXPECT_TRUE(host.Taken.empty());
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

TEST(PageAnalysis, CdataContentRemovedOrDecoded) {
  const std::string page = "<![CDATA[<a href=\"/inside\">]]><a href=\"/outside\">";
  for (const bool handle : {false, true}) {
    FakeHost host;
    host.Settings.HandleCDATA = handle;
    host.Source = page;
    AnalysePage(host);
    const auto texts = host.TakenTexts();
    const bool inside = std::find(texts.begin(), texts.end(), "<a href=\"/inside\">") != texts.end();
    EXPECT_EQ(inside, handle);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "<a href=\"/outside\">"), texts.end());
  }
}

TEST(PageAnalysis, PreCleaningDecodesEscapesBeforeScanning) {
  for (const bool clean : {false, true}) {
    FakeHost host;
    host.Settings.PreClean = clean;
    host.Source = "&lt;a href=\"/x\"&gt;";
    AnalysePage(host);
    EXPECT_EQ(host.Taken.size(), clean ? 1u : 0u);
  }
}

TEST(PageAnalysis, TagsWithHighOrNulBytesAreFound) {
  const std::vector<std::string> tags = {std::string("<a href=\"/caf\xE9\">"), std::string("<a href=\"/caf\xC3\xA9.html\">"),
                                         std::string("<a href=\"/x\0y\">", 15)};
  for (const auto &tag : tags) {
    FakeHost host;
    host.Source = tag + "<a href=\"/plain\">";
    AnalysePage(host);
    EXPECT_EQ(host.TakenTexts(), (std::vector<std::string>{tag, "<a href=\"/plain\">"}));
  }
}

TEST(PageAnalysis, UpperCaseImageFoundByPresenceScanner) {
  FakeHost host;
  host.Source = "<IMG SRC=\"http://www.example.com/a.png\">";
  AnalysePage(host);
  ASSERT_EQ(host.Taken.size(), 1u);
  EXPECT_EQ(host.Taken[0], (TTaken{"src=", "<IMG SRC=\"http://www.example.com/a.png\">", 300}));
}

TEST(PageAnalysis, WalkerRulesGate) {
  struct Case {
    int mode;
    std::uint8_t level;
    bool listMatches;
    bool expectOk;
  };
  const std::vector<Case> cases = {
      {0, 1, true, true},  {1, 1, true, true},   {1, 1, false, false}, {2, 1, true, false},
      {2, 1, false, true}, {1, 0, false, true},  {2, 0, true, true},
  };
  for (const auto &c : cases) {
    FakeHost host;
    host.Settings.LinkIEMode = c.mode;
    host.Level = c.level;
    AddRule(host.Rules.WalkerInclusion, c.listMatches ? "needle" : "absent");
    AddRule(host.Rules.WalkerExclusion, c.listMatches ? "needle" : "absent");
    host.Source = "needle <a href=\"/x\">";
    AnalysePage(host);
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " level " << int(c.level) << " match " << c.listMatches);
    EXPECT_EQ(host.RulesOk, c.expectOk);
    EXPECT_EQ(host.PagesRejected, c.expectOk ? 0 : 1);
    EXPECT_EQ(host.Taken.empty(), !c.expectOk);
    EXPECT_EQ(host.FirstPage, !c.expectOk);
    EXPECT_EQ(host.RefererUpdates, c.expectOk ? 1 : 0);
  }
}

TEST(PageAnalysis, EmptyInclusionListRefusesFoundSitesOnly) {
  for (const std::uint8_t level : {0, 1}) {
    FakeHost host;
    host.Settings.LinkIEMode = 1;
    host.Level = level;
    host.Source = "<a href=\"/x\">";
    AnalysePage(host);
    EXPECT_EQ(host.RulesOk, level == 0);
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
    FakeHost host;
    host.Settings.MailIEMode = c.mode;
    AddRule(host.Rules.ScannerInclusion, c.listMatches ? "needle" : "absent");
    AddRule(host.Rules.ScannerExclusion, c.listMatches ? "needle" : "absent");
    host.Source = "needle <a href=\"/x\">";
    AnalysePage(host);
    EXPECT_EQ(host.CollectAllowed, c.expectAllowed) << c.mode << " " << c.listMatches;
    EXPECT_EQ(host.Taken.size(), 1u);  // page links are read either way
  }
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

}  // namespace
}  // namespace skimbolt
