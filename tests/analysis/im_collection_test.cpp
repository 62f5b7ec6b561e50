/*
 * Tests the instant-messenger collector. QueueImLink takes a link per page, decodes it when Decode
 * is on, takes the identifier from the link's form and splits comma lists into pending entries.
 * CollectPendingIms then trims, cleans and lower-cases each pending identifier, applies the
 * anti-poisoner limit and the inclusion or exclusion rules, and records what is left through the
 * host's main-thread call. The results merge one identifier per network and add each new page to
 * its sources. FakeWalker plays the walker's side: it counts found and rejected items, keeps log
 * lines and rule failures, and records into a TImResults.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "analysis/im/ImCollector.h"
#include "analysis/im/ImNetwork.h"
#include "analysis/im/ImResults.h"
#include "analysis/im/LinkClassifier.h"
#include "analysis/page/AttributeValueReader.h"
#include "platform/RegExpr.h"
#include "text/EntityDecoding.h"

using namespace skimbolt;

namespace {

// A walker as the collection sees it: counters, log lines and a recording
// call that goes straight into a results container.
class FakeWalker : public IImCollectionHost {
 public:
  // ImSettings returns a fresh copy on each call, so a test that changes these fields between
  // calls (Decode between queued links, for instance) is seen by the next step.
  TImCollectionSettings Settings;
  TManagedRegEx Inclusion, Exclusion;
  std::string CurrentUrl = "http://site.test/page1.html";
  bool Stop = false;
  std::int32_t ItemsFound = 0;
  std::int32_t ItemsRejected = 0;
  std::vector<std::string> Log;
  TImResults Results;
  // Counts calls to ImRecordOnMainThread, which separates an identifier that was refused before
  // recording from one that reached the results.
  int RecordCalls = 0;
  // Keeps every rule failure the collector reports, in order, so tests can check both the count
  // and the failing row.
  struct Failures final : IRuleFailureSink {
    void RuleFailed(const TRuleFailure &failure) override { Rules.push_back(failure); }
    std::vector<TRuleFailure> Rules;
  } RuleFailures;

  bool ImStopRequested() const override { return Stop; }
  TImCollectionSettings ImSettings() const override { return Settings; }
  const TManagedRegEx &ImInclusionList() const override { return Inclusion; }
  const TManagedRegEx &ImExclusionList() const override { return Exclusion; }
  std::string ImCurrentUrl() const override { return CurrentUrl; }
  void ImAddItemsFound(std::int32_t count) override { ItemsFound += count; }
  void ImAddItemsRejected(std::int32_t count) override { ItemsRejected += count; }
  void ImLogDetail(const std::string &line) override { Log.push_back(line); }
  IRuleFailureSink &ImRuleFailures() override { return RuleFailures; }
  // Records straight into Results and passes on its answer; a subclass that returns false plays a
  // main-thread call that did not take place.
  bool ImRecordOnMainThread(const std::string &identifier, const std::string &pageUrl, TImNetwork network) override {
    ++RecordCalls;
    return Results.RecordIm(identifier, pageUrl, network);
  }
};

// Appends one enabled rule row. Every rule in these tests is built this way, so lists differ only
// in their patterns and the order of those patterns.
void AddRule(TManagedRegEx &list, const std::string &pattern) {
  TRuleRow row;
  row.RE = pattern;
  row.AT = "U";
  row.EN = "1";
  list.AddRow(row);
}

class ImCollection : public ::testing::Test {
 protected:
  FakeWalker walker;
  // The collector holds the walker it is given, so walker must be declared first: it is then built
  // before the collector and destroyed after it.
  TImCollector collector{walker};

  // Queues the links of one page at `url` and collects them.
  void Page(const std::string &url, const std::vector<std::pair<std::string, TImNetwork>> &links) {
    // The URL set here becomes the source of any row recorded for this page. Clearing first drops
    // links left pending by an earlier call.
    walker.CurrentUrl = url;
    collector.ClearPending();
    for (const auto &[link, network] : links) collector.QueueImLink(link, network);
    collector.CollectPendingIms();
  }

  // Identifiers of the result rows in the order the results hold them.
  std::vector<std::string> RowIds() const {
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < walker.Results.Count(); ++i) ids.push_back(walker.Results.Row(i).Identifier);
    return ids;
  }
};

}  // namespace

TEST_F(ImCollection, QueueDecodesExtractsAndSplits) {
  struct Case {
    std::string link;
    TImNetwork network;
    bool decode;
    std::vector<TPendingIm> pending;
  };
  // With Decode on, percent escapes are decoded and the identifier is lower-cased at queue time;
  // with it off, a Skype name keeps its case and an escaped scheme is not recognised. Comma lists
  // split with empty pieces dropped, a status-icon URL gives the name at the end of its path, and
  // an empty contact or a plain web link queues nothing.
  const Case cases[] = {
      {"msnim:chat?contact=Joe%40Hotmail.COM", kImNetworkMsn, true, {{kImNetworkMsn, "joe@hotmail.com"}}},
      {"msnim:chat?contact=JOE@HOTMAIL.COM", kImNetworkMsn, true, {{kImNetworkMsn, "joe@hotmail.com"}}},
      {"aim:addbuddy?listofscreennames=ann,bob,cid",
       kImNetworkAim,
       true,
       {{kImNetworkAim, "ann"}, {kImNetworkAim, "bob"}, {kImNetworkAim, "cid"}}},
      {"aim:addbuddy?listofscreennames=ann,,bob,", kImNetworkAim, true, {{kImNetworkAim, "ann"}, {kImNetworkAim, "bob"}}},
      {"skype:EchoMan?call", kImNetworkSkype, false, {{kImNetworkSkype, "EchoMan"}}},
      {"skype:EchoMan?call", kImNetworkSkype, true, {{kImNetworkSkype, "echoman"}}},
      // an escaped scheme is only a messenger link once decoded
      {"skype%3aechoman", kImNetworkSkype, true, {{kImNetworkSkype, "echoman"}}},
      {"skype%3aechoman", kImNetworkSkype, false, {}},
      // any byte may stand in an identifier, 0xB5 included
      {"skype:caf%b5bar", kImNetworkSkype, true, {{kImNetworkSkype, "caf\xB5" "bar"}}},
      {"http://mystatus.skype.com/smallicon/echo123", kImNetworkSkype, true, {{kImNetworkSkype, "echo123"}}},
      {"msnim:chat?contact=", kImNetworkMsn, true, {}},
      {"http://example.com/", kImNetworkMsn, true, {}},
  };
  for (const Case &c : cases) {
    walker.Settings.Decode = c.decode;
    collector.ClearPending();
    collector.QueueImLink(c.link, c.network);
    EXPECT_EQ(collector.Pending(), c.pending) << c.link << (c.decode ? " decoded" : " raw");
  }
}

TEST_F(ImCollection, IdentifiersAreCleanedThenRecordedInLowerCase) {
  struct Case {
    std::string link;
    TImNetwork network;
    bool decode;
    std::string recorded;
  };
  // Recording strips encoded blanks and quotes, a "mailto:" after the query mark, and outer dots.
  // The stored identifier is always lower-case.
  const Case cases[] = {
      {"msnim:chat?contact=JOE@HOTMAIL.COM", kImNetworkMsn, true, "joe@hotmail.com"},
      // without decoding, cleaning drops the capitals of e-mail-like identifiers
      {"msnim:chat?contact=Joe@Live.com", kImNetworkMsn, false, "oe@ive.com"},
      // ... but not of the others, which are only lower-cased
      {"skype:EchoMan?call", kImNetworkSkype, false, "echoman"},
      {"msnim:chat?contact=%20%22joe@live.com%22", kImNetworkMsn, true, "joe@live.com"},
      {"ymsgr:sendim?mailto:yuser", kImNetworkYahoo, true, "yuser"},
      {"gtalk:chat?jid=..bob@gmail.com.", kImNetworkGtalk, true, "bob@gmail.com"},
      {"skype:caf%b5bar", kImNetworkSkype, true, "caf\xB5" "bar"},
  };
  for (const Case &c : cases) {
    // Each case gets its own walker and collector, so counts, rows and sources start from zero.
    FakeWalker fresh;
    fresh.Settings.Decode = c.decode;
    TImCollector one(fresh);
    one.QueueImLink(c.link, c.network);
    one.CollectPendingIms();
    ASSERT_EQ(fresh.Results.Count(), 1u) << c.link;
    EXPECT_EQ(fresh.Results.Row(0).Identifier, c.recorded) << c.link;
    EXPECT_EQ(fresh.Results.Row(0).Network, c.network) << c.link;
    // On a first sighting the sources hold only the current page URL.
    EXPECT_EQ(fresh.Results.Row(0).Sources, fresh.CurrentUrl) << c.link;
    EXPECT_EQ(fresh.ItemsFound, 1) << c.link;
    EXPECT_EQ(fresh.ItemsRejected, 0) << c.link;
    EXPECT_TRUE(one.Pending().empty());
  }
}

TEST_F(ImCollection, RefusedIdentifiersAreCountedNotRecorded) {
  // Each identifier here is refused before any rule runs: it counts as rejected, never reaches the
  // main-thread call, and writes no log line.
  const std::vector<std::pair<std::string, TImNetwork>> refused = {
      {"gtalk:chat?jid=a@b@gmail.com", kImNetworkGtalk},  // two at signs
      {"xmpp:@", kImNetworkXmpp},                        // a bare at sign
      {"msnim:%22%22", kImNetworkMsn},                   // cleaned to nothing
      {"ymsgr:sendim?...", kImNetworkYahoo},             // dots only
  };
  Page("http://site.test/a.html", refused);
  EXPECT_EQ(walker.ItemsRejected, static_cast<std::int32_t>(refused.size()));
  EXPECT_EQ(walker.ItemsFound, 0);
  EXPECT_EQ(walker.Results.Count(), 0u);
  EXPECT_EQ(walker.RecordCalls, 0);
  EXPECT_TRUE(walker.Log.empty());
}

TEST_F(ImCollection, AntiPoisonerAtTheLimitAndAbove) {
  struct Case {
    bool use;
    int limit;
    int pending;
    bool recorded;
  };
  // With the anti-poisoner on, a page holding more pending identifiers than the limit is rejected
  // as a whole. For example, 151 against a limit of 150 rejects all 151, exactly 150 records all
  // of them, and a limit of 0 rejects even a single one. With the limit off, 151 are recorded.
  // Pending is emptied in every case.
  const Case cases[] = {
      {true, 150, 150, true}, {true, 150, 151, false}, {false, 150, 151, true},
      {true, 3, 3, true},     {true, 3, 4, false},     {true, 0, 1, false},
  };
  for (const Case &c : cases) {
    FakeWalker fresh;
    fresh.Settings.AntiPoisonerUse = c.use;
    fresh.Settings.AntiPoisonerLimit = c.limit;
    TImCollector one(fresh);
    // Distinct six-digit numbers, so that each one makes a row of its own.
    for (int i = 0; i < c.pending; ++i) one.QueueImLink("icq:" + std::to_string(100000 + i), kImNetworkIcq);
    ASSERT_EQ(one.Pending().size(), static_cast<std::size_t>(c.pending));
    one.CollectPendingIms();
    const std::string label = std::to_string(c.pending) + " pending, limit " + std::to_string(c.limit);
    EXPECT_EQ(fresh.Results.Count(), c.recorded ? static_cast<std::size_t>(c.pending) : 0u) << label;
    EXPECT_EQ(fresh.ItemsFound, c.recorded ? c.pending : 0) << label;
    EXPECT_EQ(fresh.ItemsRejected, c.recorded ? 0 : c.pending) << label;
    EXPECT_TRUE(one.Pending().empty()) << label;
  }
}

TEST_F(ImCollection, InclusionAndExclusionModes) {
  AddRule(walker.Inclusion, "^joe");
  AddRule(walker.Exclusion, "^joe");
  struct Case {
    int mode;
    std::vector<std::string> recorded;
    int rejected;
  };
  const Case cases[] = {
      {0, {"joe@live.com", "ann@live.com"}, 0},
      {1, {"joe@live.com"}, 1},
      {2, {"ann@live.com"}, 1},
      {7, {"joe@live.com", "ann@live.com"}, 0},
  };
  for (const Case &c : cases) {
    FakeWalker fresh;
    fresh.Inclusion = walker.Inclusion;
    fresh.Exclusion = walker.Exclusion;
    fresh.Settings.FinderIMIEMode = c.mode;
    TImCollector one(fresh);
    one.QueueImLink("msnim:chat?contact=Joe@Live.com", kImNetworkMsn);
    one.QueueImLink("msnim:chat?contact=ann@live.com", kImNetworkMsn);
    one.CollectPendingIms();
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < fresh.Results.Count(); ++i) ids.push_back(fresh.Results.Row(i).Identifier);
    EXPECT_EQ(ids, c.recorded) << "mode " << c.mode;
    EXPECT_EQ(fresh.ItemsRejected, c.rejected) << "mode " << c.mode;
  }
}

TEST_F(ImCollection, RulesSeeTheCleanedIdentifier) {
  // Exclusion of the raw form would miss: the rule sees "joe@live.com".
  AddRule(walker.Exclusion, "^joe@live\\.com$");
  walker.Settings.FinderIMIEMode = 2;
  Page("http://site.test/a.html", {{"msnim:chat?contact=mailto:%22joe@live.com%22", kImNetworkMsn}});
  EXPECT_EQ(walker.Results.Count(), 0u);
  EXPECT_EQ(walker.ItemsRejected, 1);
}

// The second page's "Echo123" lowers to the same identifier, so its URL is appended to the sources
// after a '|'. Found is counted once, and only the first sighting is logged.
TEST_F(ImCollection, SameIdentifierOnTwoPagesIsOneRowWithTwoSources) {
  Page("http://site.test/a.html", {{"skype:echo123", kImNetworkSkype}});
  Page("http://site.test/b.html", {{"http://mystatus.skype.com/smallicon/Echo123", kImNetworkSkype}});
  ASSERT_EQ(walker.Results.Count(), 1u);
  EXPECT_EQ(walker.Results.Row(0).Sources, "http://site.test/a.html|http://site.test/b.html");
  EXPECT_EQ(walker.ItemsFound, 1);
  EXPECT_EQ(walker.Log, std::vector<std::string>{"Detected IM : echo123"});
}

// One number on two networks gives two rows, in the order they were queued, each counted as found
// and logged.
TEST_F(ImCollection, SameIdentifierOnTwoNetworksIsTwoRows) {
  Page("http://site.test/a.html", {{"gg:1234567", kImNetworkGg}, {"icq:1234567", kImNetworkIcq}});
  ASSERT_EQ(walker.Results.Count(), 2u);
  EXPECT_EQ(walker.Results.Row(0).Network, kImNetworkGg);
  EXPECT_EQ(walker.Results.Row(1).Network, kImNetworkIcq);
  EXPECT_EQ(RowIds(), (std::vector<std::string>{"1234567", "1234567"}));
  EXPECT_EQ(walker.ItemsFound, 2);
  EXPECT_EQ(walker.Log.size(), 2u);
}

// A link queued before the stop stays pending. After the stop, QueueImLink adds nothing, and
// CollectPendingIms and CheckAndRecordIm neither record nor count a rejection.
TEST_F(ImCollection, StopRequestEndsEveryStep) {
  collector.QueueImLink("icq:111111", kImNetworkIcq);
  walker.Stop = true;
  collector.QueueImLink("icq:222222", kImNetworkIcq);
  EXPECT_EQ(collector.Pending().size(), 1u);
  collector.CollectPendingIms();
  collector.CheckAndRecordIm("333333", kImNetworkIcq);
  EXPECT_EQ(walker.RecordCalls, 0);
  EXPECT_EQ(walker.ItemsRejected, 0);
  EXPECT_EQ(walker.Results.Count(), 0u);
}

// When the main-thread call fails, the identifier counts neither as found nor as rejected and
// nothing is logged: counting and logging follow a successful call.
TEST_F(ImCollection, FailedMainThreadCallCountsNothing) {
  class Unreachable : public FakeWalker {
   public:
    bool ImRecordOnMainThread(const std::string &, const std::string &, TImNetwork) override { return false; }
  } unreachable;
  TImCollector one(unreachable);
  one.QueueImLink("icq:123456", kImNetworkIcq);
  one.CollectPendingIms();
  EXPECT_EQ(unreachable.ItemsFound, 0);
  EXPECT_EQ(unreachable.ItemsRejected, 0);
  EXPECT_TRUE(unreachable.Log.empty());
}

// Anchors as real pages write them, taken the way a walker takes them: the
// page pre-cleaned (or not), every href value read, classified, queued, and
// the page's identifiers collected.
TEST(ImCollectionOfRealPages, MessengerLinksGiveCleanIdentifiers) {
  struct Case {
    std::string anchor;
    TImNetwork network;
    std::string recorded;  // "" when the identifier is refused
    bool withoutPreClean = true;  // also a messenger link when the page is not pre-cleaned
  };
  // Covers a "//" after the scheme, blanks and line breaks written or encoded around the value,
  // NUL references that vanish, other control characters that get the identifier refused, and
  // "&#64;" read as an at sign. The case marked false, with an encoded line break before the
  // scheme, is only classified as a messenger link once the page is pre-cleaned.
  const Case cases[] = {
      // "//" after the scheme, as the xmpp form already allowed
      {"<a href=\"gg://1048224\">", kImNetworkGg, "1048224"},
      {"<a href=\"skype://echo123?call\">", kImNetworkSkype, "echo123"},
      {"<a href=\"icq://123456\">", kImNetworkIcq, "123456"},
      {"<a href=\"msnim://chat?contact=joe@live.com\">", kImNetworkMsn, "joe@live.com"},
      {"<a href=\"aim://goim?screenname=Kate\">", kImNetworkAim, "kate"},
      {"<a href=\"aim://kate\">", kImNetworkAim, "kate"},
      {"<a href=\"xmpp://guest@example.com\">", kImNetworkXmpp, "guest@example.com"},
      // blanks and line breaks around the value, written or encoded
      {"<a href=\"xmpp:name@host \">", kImNetworkXmpp, "name@host"},
      {"<a href=\" skype:echo123\t\">", kImNetworkSkype, "echo123"},
      {"<a href=\"&#10;xmpp:name@host&#10;\">", kImNetworkXmpp, "name@host", false},
      {"<a href=\"xmpp:&#10;name@host&#10;\">", kImNetworkXmpp, "name@host"},
      {"<a href=\"\r\ngg:1048224\r\n\">", kImNetworkGg, "1048224"},
      {"<a href=\"skype:echo123%0A\">", kImNetworkSkype, "echo123"},
      {"<a href=\"icq:123456&nbsp;\">", kImNetworkIcq, "123456"},
      // references to NUL and other control characters never leave junk
      {"<a href=\"xmpp:&#0;x\">", kImNetworkXmpp, "x"},
      {"<a href=\"skype:%00echo\">", kImNetworkSkype, "echo"},
      {"<a href=\"skype:ec&#1;ho\">", kImNetworkSkype, ""},
      {"<a href=\"icq:12&#0;34\">", kImNetworkIcq, ""},
      // as the documentation of an XMPP library writes its rooms and people
      {"<a href=\"xmpp:slixmpp&#64;muc.poez.io?join\">", kImNetworkXmpp, "slixmpp@muc.poez.io"},
      {"<a href=\"xmpp:louiz&#64;louiz.org?message\">", kImNetworkXmpp, "louiz@louiz.org"},
  };
  // Each case runs on the pre-cleaned page and on the raw page, except cases marked as needing
  // pre-cleaning.
  for (const bool preClean : {true, false}) {
    for (const Case &c : cases) {
      if (!preClean && !c.withoutPreClean) continue;
      FakeWalker walker;
      TImCollector collector(walker);
      const std::string page = preClean ? DecodeEscapes(c.anchor, false) : c.anchor;
      TAttributeValueReader reader("href=", page);
      std::string value;
      int queued = 0;
      while (reader.Next(value)) {
        // Each href value must classify as a messenger link of the expected network, and each
        // anchor must queue exactly one link.
        const std::optional<TImNetwork> network = NetworkOfLinkKind(ClassifyLink(value));
        ASSERT_TRUE(network.has_value()) << c.anchor;
        ASSERT_EQ(*network, c.network) << c.anchor;
        collector.QueueImLink(value, *network);
        ++queued;
      }
      ASSERT_EQ(queued, 1) << c.anchor;
      collector.CollectPendingIms();
      // An empty expectation means the identifier is refused, which must count as one rejection.
      if (c.recorded.empty()) {
        EXPECT_EQ(walker.Results.Count(), 0u) << c.anchor << " pre-clean " << preClean;
        EXPECT_EQ(walker.ItemsRejected, 1) << c.anchor;
      } else {
        ASSERT_EQ(walker.Results.Count(), 1u) << c.anchor << " pre-clean " << preClean;
        EXPECT_EQ(walker.Results.Row(0).Identifier, c.recorded) << c.anchor << " pre-clean " << preClean;
        EXPECT_EQ(walker.Results.Row(0).Network, c.network) << c.anchor;
      }
    }
  }
}

TEST_F(ImCollection, IdentifiersAreTrimmedBeforeTheyAreCheckedAndRecorded) {
  // One row for the clean form and every padded one; the trimmed text is what
  // the rules see.
  AddRule(walker.Exclusion, "^ ");
  // In mode 2 an exclusion of a leading blank would catch any untrimmed form. All five forms
  // giving one row and no rejection shows that trimming comes before both the rules and the merge.
  // A leading 0xA0 byte is trimmed like a blank.
  walker.Settings.FinderIMIEMode = 2;
  for (const std::string id : {"echo123", "echo123 ", " echo123", "\techo123\r\n", "\xA0" "echo123"})
    collector.CheckAndRecordIm(id, kImNetworkSkype);
  EXPECT_EQ(RowIds(), std::vector<std::string>{"echo123"});
  EXPECT_EQ(walker.ItemsFound, 1);
  EXPECT_EQ(walker.ItemsRejected, 0);
  // Text made only of blanks trims to nothing and is rejected.
  collector.CheckAndRecordIm(" \t ", kImNetworkSkype);
  EXPECT_EQ(walker.ItemsRejected, 1);
}

TEST_F(ImCollection, FailingRuleIsReportedAndTheOtherIdentifiersOfThePageAreStillJudged) {
  // A rule the engine cannot run (here one that does not compile, as a list
  // built in memory may hold) fails on every identifier: each failure is
  // reported, the rule counts as not matching, and collection goes on.
  AddRule(walker.Exclusion, "(?ig)([unclosed");
  AddRule(walker.Exclusion, "(?i)spam");
  walker.Settings.FinderIMIEMode = 2;
  Page("http://site.test/a.html", {{"xmpp:alice@chat.test", kImNetworkXmpp},
                                   {"xmpp:spam@chat.test", kImNetworkXmpp},
                                   {"xmpp:bob@chat.test", kImNetworkXmpp}});
  // The failing rule reports once for each of the three identifiers, every time from row 0; only
  // "spam" is dropped, by the second rule.
  EXPECT_EQ(RowIds(), (std::vector<std::string>{"alice@chat.test", "bob@chat.test"}));
  EXPECT_EQ(walker.ItemsRejected, 1);
  ASSERT_EQ(walker.RuleFailures.Rules.size(), 3u);
  EXPECT_EQ(walker.RuleFailures.Rules[0].Row, 0u);

  // In inclusion mode the failing rule includes nothing; a later rule still can.
  walker.Inclusion = walker.Exclusion;
  walker.Exclusion = TManagedRegEx();
  walker.Settings.FinderIMIEMode = 1;
  Page("http://site.test/b.html", {{"xmpp:spam@other.test", kImNetworkXmpp},
                                   {"xmpp:carol@other.test", kImNetworkXmpp}});
  EXPECT_EQ(RowIds(), (std::vector<std::string>{"alice@chat.test", "bob@chat.test", "spam@other.test"}));
}

// Pages are UTF-8: identifiers with accented letters, written as they are,
// with entities or with percent escapes of their bytes, come out lowered as a
// whole (never byte by byte), and a case-insensitive rule written in small
// letters judges them on every network. Cleaning keeps only ASCII address
// characters, so it is off here.
TEST(ImCollectionOfUtf8Pages, AccentedIdentifiersOfEveryNetworkAreLoweredAndJudged) {
  struct Case {
    std::string anchor;
    TImNetwork network;
    std::string recorded;
  };
  const std::string E = "\xC3\x89", e = "\xC3\xA9";  // "É", "é"
  const Case cases[] = {
      {"<a href=\"msnim:chat?contact=" + E + "lodie@Exemple.fr\">", kImNetworkMsn, e + "lodie@exemple.fr"},
      {"<a href=\"xmpp:" + E + "LODIE@example.org\">", kImNetworkXmpp, e + "lodie@example.org"},
      {"<a href=\"xmpp:&Eacute;lodie@example.org\">", kImNetworkXmpp, e + "lodie@example.org"},
      {"<a href=\"xmpp:%C3%89lodie@example.org\">", kImNetworkXmpp, e + "lodie@example.org"},
      {"<a href=\"aim:goim?screenname=" + E + "lodie\">", kImNetworkAim, e + "lodie"},
      {"<a href=\"skype:" + E + "lodie.Martin?call\">", kImNetworkSkype, e + "lodie.martin"},
      {"<a href=\"skype:" + E + "lodie&nbsp;\">", kImNetworkSkype, e + "lodie"},  // a no-break space is trimmed
      {"<a href=\"gg:" + E + "lodie\">", kImNetworkGg, e + "lodie"},
      {"<a href=\"ymsgr:sendim?" + E + "lodie\">", kImNetworkYahoo, e + "lodie"},
      {"<a href=\"icq:" + E + "lodie\">", kImNetworkIcq, e + "lodie"},
      {"<a href=\"gtalk:chat?jid=" + E + "lodie@gmail.com\">", kImNetworkGtalk, e + "lodie@gmail.com"},
      // "à" ends in the byte 0xA0, which is no no-break space there
      {"<a href=\"skype:" + E + "lodie.voil\xC3\xA0\">", kImNetworkSkype, e + "lodie.voil\xC3\xA0"},
  };
  // Every case runs raw and pre-cleaned, in both modes. Mode 1 puts the rule in the inclusion list
  // and must record; mode 2 puts it in the exclusion list and must reject. No run may report a
  // rule failure.
  for (const bool preClean : {true, false}) {
    for (const int mode : {1, 2}) {
      for (const Case &c : cases) {
        const std::string label = c.anchor + (preClean ? " pre-cleaned" : "") + " mode " + std::to_string(mode);
        FakeWalker walker;
        walker.Settings.Clean = false;
        walker.Settings.FinderIMIEMode = mode;
        // The rule is written with the small accented letter, so matching an identifier that
        // starts with the capital depends on "(?i)" and on lowering the whole two-byte letter.
        AddRule(mode == 1 ? walker.Inclusion : walker.Exclusion, "(?i)^" + e + "lodie");
        TImCollector collector(walker);
        const std::string page = preClean ? DecodeEscapes(c.anchor, false) : c.anchor;
        TAttributeValueReader reader("href=", page);
        std::string value;
        while (reader.Next(value)) {
          const std::optional<TImNetwork> network = NetworkOfLinkKind(ClassifyLink(value));
          ASSERT_EQ(network, std::optional<TImNetwork>(c.network)) << label;
          collector.QueueImLink(value, *network);
        }
        collector.CollectPendingIms();
        EXPECT_TRUE(walker.RuleFailures.Rules.empty()) << label;
        if (mode == 2) {
          EXPECT_EQ(walker.Results.Count(), 0u) << label;
          EXPECT_EQ(walker.ItemsRejected, 1) << label;
          continue;
        }
        ASSERT_EQ(walker.Results.Count(), 1u) << label;
        EXPECT_EQ(walker.Results.Row(0).Identifier, c.recorded) << label;
        EXPECT_EQ(walker.Results.Row(0).Network, c.network) << label;
      }
    }
  }
}

// One row per identifier whatever the case of its accented letters.
TEST_F(ImCollection, AccentedCapitalsAndSmallLettersAreOneRow) {
  // The capital and the small accented form, the third with Decode off, still make one row with
  // three sources, so whole-letter lowering happens even without decoding.
  Page("http://site.test/a.html", {{"xmpp:\xC3\x89lodie@example.org", kImNetworkXmpp}});
  Page("http://site.test/b.html", {{"xmpp:\xC3\xA9LODIE@EXAMPLE.ORG", kImNetworkXmpp}});
  walker.Settings.Decode = false;
  Page("http://site.test/c.html", {{"xmpp:\xC3\x89LODIE@example.org", kImNetworkXmpp}});
  EXPECT_EQ(RowIds(), std::vector<std::string>{"\xC3\xA9lodie@example.org"});
  EXPECT_EQ(walker.Results.Row(0).Sources, "http://site.test/a.html|http://site.test/b.html|http://site.test/c.html");
}
