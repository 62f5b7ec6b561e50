/*
 * Tests the link classifier: ClassifyLink decides a link's kind from its leading text (messenger
 * schemes, presence-service addresses, secure or plain pages), NetworkOfLinkKind maps kinds to IM
 * networks, SchemeIndex finds a link's record in the URI scheme table, and UriScheme reads that
 * table. Beside fixed cases, two tests check SchemeIndex and ClassifyLink against short reference
 * versions written here, over every prefix cut and thousands of texts drawn with a fixed seed, so
 * a mismatch reproduces and prints the offending text.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/im/LinkClassifier.h"
#include "analysis/im/PresenceEndpoints.h"

using namespace skimbolt;

TEST(LinkClassifier, ClassifyLinkByBeginning) {
  struct Case {
    std::string text;
    TLinkKind kind;
  };
  const Case cases[] = {
      {"", kLinkPage},
      {"http://example.com/", kLinkPage},
      {"page.html", kLinkPage},
      {"mailto:joe@example.com", kLinkPage},
      {"javascript:void(0)", kLinkPage},
      {"https://example.com/", kLinkSecurePage},
      {"msnim:chat?contact=joe@live.com", kLinkMsnim},
      {"xmpp:romeo@montague.net", kLinkXmpp},
      {"aim:goim?screenname=kate", kLinkAim},
      {"skype:echo123?call", kLinkSkype},
      {"gg:1234567", kLinkGg},
      {"ymsgr:sendim?yahooid", kLinkYmsgr},
      {"icq:123456", kLinkIcq},
      {"gtalk:chat?jid=bob@gmail.com", kLinkGtalk},
      // schemes are compared with exact case
      {"MSNIM:chat?contact=joe@live.com", kLinkPage},
      {"Skype:echo123", kLinkPage},
      {"HTTPS://example.com/", kLinkPage},
      // presence services
      {"http://opi.yahoo.com/online?u=yuser&m=g&t=2", kLinkYahooPresence},
      {"http://mystatus.skype.com/balloon/echo123", kLinkSkypeStatusImage},
      {"http://mystatus.skype.com/bigclassic/echo123", kLinkSkypeStatusImage},
      {"http://mystatus.skype.com/smallclassic/echo123", kLinkSkypeStatusImage},
      {"http://mystatus.skype.com/smallicon/echo123", kLinkSkypeStatusImage},
      {"http://mystatus.skype.com/mediumicon/echo123", kLinkSkypeStatusImage},
      {"http://mystatus.skype.com/echo123.png", kLinkSkypeStatusRoot},
      {"http://mystatus.skype.com/", kLinkSkypeStatusRoot},
      {"http://api.oscar.aol.com/presence/icon?k=key&t=kate", kLinkAolPresence},
      {"http://api.oscar.aol.com/other", kLinkPage},
      {"http://messenger.services.live.com/users/1a2b@apps.messenger.live.com/presenceimage",
       kLinkWindowsLiveUsers},
      {"http://wwp.icq.com/scripts/contact.dll?msgto=123456", kLinkIcqWebPager},
      {"http://www.icq.com/123456", kLinkIcqWebSite},
      {"http://edit.yahoo.com/config/send_webmesg?.target=yuser&.src=pg", kLinkYahooPages},
      {"http://edit.yahoo.com/other", kLinkPage},
      {"http://webmessenger.yahoo.com/?im=yuser", kLinkYahooPages},
      // presence addresses are plain http only, with exact case
      {"https://mystatus.skype.com/smallicon/echo123", kLinkSecurePage},
      {"http://MyStatus.skype.com/smallicon/echo123", kLinkPage},
  };
  // Kinds are compared as codes so a failure prints numbers.
  for (const Case &c : cases) EXPECT_EQ(LinkKindCode(ClassifyLink(c.text)), LinkKindCode(c.kind)) << c.text;
}

TEST(LinkClassifier, NetworkOfEveryKind) {
  struct Case {
    int kind;
    int network;  // -1: none
  };
  // Page kinds and the Skype status root have no network; the raw codes 0, 12 and 308 must give
  // none either.
  const Case cases[] = {
      {LinkKindCode(kLinkPage), -1},          {LinkKindCode(kLinkSecurePage), -1},        {LinkKindCode(kLinkMsnim), ImNetworkCode(kImNetworkMsn)},
      {LinkKindCode(kLinkXmpp), ImNetworkCode(kImNetworkXmpp)}, {LinkKindCode(kLinkAim), ImNetworkCode(kImNetworkAim)},  {LinkKindCode(kLinkSkype), ImNetworkCode(kImNetworkSkype)},
      {LinkKindCode(kLinkGg), ImNetworkCode(kImNetworkGg)},  {LinkKindCode(kLinkYmsgr), ImNetworkCode(kImNetworkYahoo)}, {LinkKindCode(kLinkIcq), ImNetworkCode(kImNetworkIcq)},
      {LinkKindCode(kLinkGtalk), ImNetworkCode(kImNetworkGtalk)}, {LinkKindCode(kLinkSkypeStatusRoot), -1}, {LinkKindCode(kLinkYahooPages), ImNetworkCode(kImNetworkYahoo)},
      {LinkKindCode(kLinkIcqWebSite), ImNetworkCode(kImNetworkIcq)}, {LinkKindCode(kLinkIcqWebPager), ImNetworkCode(kImNetworkIcq)},
      {LinkKindCode(kLinkWindowsLiveUsers), ImNetworkCode(kImNetworkMsn)}, {LinkKindCode(kLinkAolPresence), ImNetworkCode(kImNetworkAim)},
      {LinkKindCode(kLinkSkypeStatusImage), ImNetworkCode(kImNetworkSkype)}, {LinkKindCode(kLinkYahooPresence), ImNetworkCode(kImNetworkYahoo)},
      {0, -1}, {12, -1}, {308, -1},
  };
  for (const Case &c : cases) {
    const auto network = NetworkOfLinkKind(static_cast<TLinkKind>(c.kind));
    // An empty result is reported as -1 to match the table.
    EXPECT_EQ(network ? ImNetworkCode(*network) : -1, c.network) << c.kind;
  }
}

TEST(LinkClassifier, SchemeIndexComparesLowerCasedSchemeWithColon) {
  struct Case {
    std::string link;
    int index;
  };
  // The scheme is matched without regard to case and must be followed directly by ':'; "imap"
  // fails "im:" because 'a' follows, and "http" fails for want of a colon.
  const Case cases[] = {
      {"http://example.com/", 1},
      {"HTTP://example.com/", 1},
      {"https://example.com/", 2},
      {"HtTpS://example.com/", 2},
      {"ftp://files.example.com/", 3},
      {"FTP://files.example.com/", 3},
      {"ftps://files.example.com/", 4},
      {"mailto:joe@example.com", 9},
      {"im:joe", 8},
      {"skype:echo123", 22},
      {"sftp://host/", 34},
      {"javascript:void(0)", 0},
      {"imap://host/", 0},
      {"http", 0},
      {"page.html", 0},
      {"", 0},
  };
  for (const Case &c : cases) EXPECT_EQ(SchemeIndex(c.link), c.index) << c.link;
}

TEST(LinkClassifier, EveryNamedSchemeFindsItsOwnRecord) {
  // Each of records 1 to 34 must win for its own scheme: "ftp" (3) sits before "ftps" (4) yet
  // cannot take "ftps:" because the colon check fails.
  for (int i = 1; i <= 34; ++i) {
    const std::string scheme(UriScheme(i).Scheme);
    EXPECT_EQ(SchemeIndex(scheme + ":rest"), i) << scheme;
  }
}

TEST(UriSchemeTable, RecordsAndSpares) {
  EXPECT_EQ(UriScheme(0).Scheme, "unknown");
  EXPECT_EQ(UriScheme(0).Description, "<->");
  EXPECT_EQ(UriScheme(9).Scheme, "mailto");
  EXPECT_EQ(UriScheme(20).Description, "XMPP / eXtensible Messaging and Presence Protocol ");
  EXPECT_EQ(UriScheme(34).Scheme, "sftp");
  // Records 35 up to the count are spares alternating "http" for odd and "https" for even indices,
  // each described "-".
  for (int i = 35; i < kUriSchemeCount; ++i) {
    EXPECT_EQ(UriScheme(i).Scheme, i % 2 == 1 ? "http" : "https") << i;
    EXPECT_EQ(UriScheme(i).Description, "-") << i;
  }
  // Indices outside the table read as record 0, "unknown".
  EXPECT_EQ(UriScheme(kUriSchemeCount).Scheme, "unknown");
  EXPECT_EQ(UriScheme(-1).Scheme, "unknown");
}

TEST(ImNetwork, SchemeWords) {
  const char *words[] = {"msnim", "xmpp", "aim", "skype", "gg", "ymsgr", "icq", "gtalk"};
  for (int n = 0; n < kImNetworkCount; ++n) {
    // The order of words gives each network's code, 0 to 7.
    EXPECT_EQ(ImSchemeWord(static_cast<TImNetwork>(n)), words[n]);
    // The scheme word and the messenger link kinds name the same network.
    EXPECT_EQ(NetworkOfLinkKind(ClassifyLink(std::string(words[n]) + ":x")), static_cast<TImNetwork>(n));
  }
  // Codes outside the named networks give the placeholder word.
  EXPECT_EQ(ImSchemeWord(static_cast<TImNetwork>(-1)), "<unknown protocol>");
  EXPECT_EQ(ImSchemeWord(static_cast<TImNetwork>(8)), "<unknown protocol>");
}

namespace {

// The plain definition: the first record whose scheme, followed by ":",
// begins the link's first sixteen characters lowered.
int ReferenceSchemeIndex(const std::string &link) {
  // Only the first sixteen characters count, so a scheme and its colon must fit within them; only
  // ASCII capitals are lowered.
  std::string head = link.substr(0, 16);
  for (char &c : head) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  for (int i = 1; i < kUriSchemeCount; ++i) {
    const std::string scheme(UriScheme(i).Scheme);
    // The size test guarantees a character exists after the scheme before it is read as ':'.
    if (head.size() > scheme.size() && head.compare(0, scheme.size(), scheme) == 0 && head[scheme.size()] == ':')
      return i;
  }
  return 0;
}

}  // namespace

TEST(LinkClassifier, SchemeIndexEqualsItsPlainDefinition) {
  // A fixed seed makes every round the same on each run.
  std::mt19937 random(9);
  const std::vector<std::string> pieces = {"http", "HTTPS", "ftp", "mailto", "skype", "x", ":", "//", "/",
                                           "a", "Im", "javascript", "sftp", "0", "ab:c", "telnet", "-"};
  int found = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string link;
    for (std::size_t k = random() % 5; k > 0; --k) link += pieces[random() % pieces.size()];
    // Every third round puts a table scheme in front, so matches are common and the pieces decide
    // whether a colon follows.
    if (round % 3 == 0)  // a scheme of the table in front, followed or not by ":"
      link = std::string(UriScheme(1 + static_cast<int>(random() % (kUriSchemeCount - 1))).Scheme) + link;
    const int expected = ReferenceSchemeIndex(link);
    found += expected != 0;
    ASSERT_EQ(SchemeIndex(link), expected) << link;
  }
  // Guards against a generator that almost never yields a scheme and would pass trivially.
  EXPECT_GT(found, 300);  // links with a scheme are well represented
}

namespace {

// The plain definition of ClassifyLink: after the blanks, every prefix in
// order, the first that begins the text deciding.
TLinkKind ReferenceClassifyLink(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20) text.remove_prefix(1);
  // The first entry in table order whose prefix begins the text decides, even if a longer entry
  // further down would also match.
  for (const TLinkPrefix &entry : LinkPrefixes())
    if (text.starts_with(entry.Prefix)) return entry.Kind;
  return kLinkPage;
}

}  // namespace

// The dispatch on the first byte (or the byte after "http://") against the
// plain definition: every prefix, each of its own prefixes (so "http://",
// "http://mystatus.skype.com/" below an image path, "g" below "gg:" and
// "gtalk:"), each followed by nothing, by a byte or by more text, with a
// letter's case changed, behind blanks, and random texts built of pieces.
TEST(LinkClassifier, ClassifyLinkEqualsItsPlainDefinition) {
  std::vector<std::string> prefixes = {"http://", "HTTP://", ""};
  for (const TLinkPrefix &entry : LinkPrefixes()) prefixes.emplace_back(entry.Prefix);
  std::vector<std::string> texts;
  for (const std::string &prefix : prefixes) {
    // Every head from empty to the full prefix is tried, so near misses such as "gg" or a presence
    // host without its path are covered.
    for (std::size_t cut = 0; cut <= prefix.size(); ++cut) {
      const std::string head = prefix.substr(0, cut);
      for (const std::string tail : {"", "x", "/", "echo123", "1.2.3.4/p.html", ":"}) {
        texts.push_back(head + tail);
        // Both the blanks and \x01 are at most 0x20, so the reference skips them and ClassifyLink
        // must too.
        texts.push_back(" \t\r\n" + head + tail);
        texts.push_back("\x01" + head + tail);
      }
      // One character among the first cut of the full prefix changes case; characters that are not
      // letters stay as they are and give an exact copy.
      for (std::size_t k = 0; k < cut; ++k) {  // one letter in the other case
        std::string variant = prefix;
        variant[k] = static_cast<char>(std::isupper(static_cast<unsigned char>(variant[k]))
                                           ? std::tolower(static_cast<unsigned char>(variant[k]))
                                           : std::toupper(static_cast<unsigned char>(variant[k])));
        texts.push_back(variant + "id");
      }
    }
  }
  std::mt19937 random(17);
  // The pieces mix presence hosts, scheme words and their fragments, so random joins often land
  // near a real prefix.
  const std::vector<std::string> pieces = {"http://", "https://", "mystatus.skype.com/", "balloon/", "g", "gg:",
                                           "w", "ww", "wwp.icq.com/", "www.icq.com/", "opi.yahoo.com/", " ",
                                           "\xC3\xA9", "m", "a", "icq:", ":", "/", "H"};
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    for (std::size_t k = random() % 5; k > 0; --k) text += pieces[random() % pieces.size()];
    texts.push_back(text);
  }
  int messengerOrPresence = 0;
  for (const std::string &text : texts) {
    const TLinkKind expected = ReferenceClassifyLink(text);
    messengerOrPresence += expected != kLinkPage && expected != kLinkSecurePage;
    ASSERT_EQ(LinkKindCode(ClassifyLink(text)), LinkKindCode(expected)) << text;
  }
  // Guards against inputs that reach only the page kinds and would not test the dispatch.
  EXPECT_GT(messengerOrPresence, 500);  // the kinds other than pages are well represented
}
