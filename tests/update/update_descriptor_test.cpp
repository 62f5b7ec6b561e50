/*
 * Tests the update path's pure helpers. FindNewerRelease picks a release for this product out of a
 * descriptor text, and ReleaseNumber turns a release code into a number. SplitShellWords splits
 * installer parameters, IsAllowedUpdateUrl filters download addresses, and Sha256Hex hashes text
 * or files. The anonymous helpers build descriptor XML by string concatenation, so each case can
 * vary one element: Full makes a whole release, Named its localized names, and Block wraps
 * releases in the product's software element after a decoy product. Every FindNewerRelease call
 * compares against code R003, so only releases numbered above 3 count.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/Sha256.h"
#include "text/ShellWords.h"
#include "update/UpdateDescriptor.h"
#include "update/UpdateSettings.h"

using namespace skimbolt;

namespace {

// Wraps raw inner XML without checking it, so cases can put elements in any order or leave some
// out.
std::string Release(const std::string &inner) { return "<release>" + inner + "</release>"; }

// An empty argument leaves that language's element out, which produces a release with a name in
// only one language.
std::string Named(const std::string &gb, const std::string &fr) {
  std::string name = "<name>";
  if (!gb.empty()) name += "<gb>" + gb + "</gb>";
  if (!fr.empty()) name += "<fr>" + fr + "</fr>";
  return name + "</name>";
}

// A decoy "Other 9.9" product comes first with R999, far above R003, so any case that finds
// nothing shows the product name was matched. The newlines around the releases show whitespace
// there is accepted.
std::string Block(const std::string &releases, const std::string &product = "Skimbolt 1.2") {
  return "<?xml version=\"1.0\"?><updates><software name=\"Other 9.9\"><release><id>R999</id><url>http://x/o</url>" +
         Named("Other", "Autre") + "</release></software>\n<software name=\"" + product + "\">\n" + releases +
         "\n</software></updates>";
}

// Puts id, url, param and name in the order the finder accepts. The default names give "New" for
// language 0 and "Nouvelle" for language 1.
std::string Full(const std::string &code, const std::string &url, const std::string &gb = "New",
                 const std::string &fr = "Nouvelle") {
  return Release("<id>" + code + "</id><url>" + url + "</url><param>-q</param>" + Named(gb, fr));
}

}  // namespace

TEST(UpdateDescriptor, FirstNewerReleaseInDocumentOrder) {
  struct Case {
    const char *name;
    std::string descriptor;
    // 0 selects the gb name and 1 the fr name, as the two "name missing" cases show.
    int language;
    const char *code;  // "" when nothing is found
    const char *url;
    const char *displayName;
  };
  // Trace of "older ones skipped": R002 is not above R003 and is passed over, so R004 is returned
  // with its url and gb name. In "url before id", the url seen before the id is not taken, and
  // nothing is found.
  const Case cases[] = {
      {"first newer, not the highest", Block(Full("R005", "u5") + Full("R004", "u4")), 0, "R005", "u5", "New"},
      {"older ones skipped", Block(Full("R002", "u2") + Full("R004", "u4")), 0, "R004", "u4", "New"},
      {"only older or equal", Block(Full("R001", "u1") + Full("R003", "u3")), 0, "", "", ""},
      {"french name", Block(Full("R004", "u4", "New", "Nouvelle")), 1, "R004", "u4", "Nouvelle"},
      {"french name missing", Block(Full("R004", "u4", "New", "")), 1, "", "", ""},
      {"english name missing", Block(Full("R004", "u4", "", "Nouvelle")), 0, "", "", ""},
      {"url before id loses its address",
       Block(Release("<url>u4</url><id>R004</id>" + Named("New", "Nouvelle"))), 0, "", "", ""},
      {"any order after id", Block(Release("<id>R004</id>" + Named("New", "N") + "<param>p</param><url>u4</url>")), 0,
       "R004", "u4", "New"},
      {"non-numeric code counts as 0", Block(Full("Rabc", "ux") + Full("R007", "u7")), 0, "R007", "u7", "New"},
      {"a release without id ends the search", Block(Release("<url>u</url>") + Full("R004", "u4")), 0, "", "", ""},
      {"other product only", Block(Full("R004", "u4"), "Skimbolt 1.3"), 0, "", "", ""},
      {"block without its end", "<software name=\"Skimbolt 1.2\">" + Full("R004", "u4"), 0, "", "", ""},
      {"attribute quoting must match", "<software name='Skimbolt 1.2'>" + Full("R004", "u4") + "</software>", 0, "",
       "", ""},
      {"names are case-sensitive", Block("<Release><id>R004</id><url>u</url>" + Named("N", "N") + "</Release>"), 0, "",
       "", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The finder matches the software element named "Skimbolt 1.2" and wants a release numbered
    // above that of "R003".
    const auto found = FindNewerRelease(c.descriptor, "Skimbolt 1.2", "R003", c.language);
    if (std::string(c.code).empty()) {
      EXPECT_FALSE(found.has_value());
      continue;
    }
    // ASSERT ends this case before found is dereferenced when it is empty.
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->Code, c.code);
    EXPECT_EQ(found->Url, c.url);
    EXPECT_EQ(found->DisplayName, c.displayName);
  }
}

// Parameters come back verbatim, quotes included, because splitting them into words is
// SplitShellWords' job.
TEST(UpdateDescriptor, ParametersAndDigest) {
  const std::string digest(64, 'A');
  const auto found = FindNewerRelease(
      Block(Release("<id>R004</id><url>u</url><param>--mode \"a b\"</param><sha256>" + digest + "</sha256>" +
                    Named("N", "N"))),
      "Skimbolt 1.2", "R003", 0);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->Parameters, "--mode \"a b\"");
  // An upper-case hex digest is returned in lower case.
  EXPECT_EQ(found->Sha256, std::string(64, 'a'));
  // A digest that is not 64 hexadecimal digits is no digest.
  const auto bad = FindNewerRelease(Block(Release("<id>R004</id><url>u</url><sha256>xyz</sha256>" + Named("N", "N"))),
                                    "Skimbolt 1.2", "R003", 0);
  ASSERT_TRUE(bad);
  // A malformed digest does not reject the release; only its Sha256 field is left empty.
  EXPECT_EQ(bad->Sha256, "");
}

// As the cases show, the first character is skipped whatever it is, and the rest must parse
// entirely as a signed number. "R1a", a bare "R" and "" all give 0, and "R-2" gives -2.
TEST(UpdateDescriptor, ReleaseNumbers) {
  const std::pair<const char *, long long> cases[] = {{"R003", 3}, {"X12", 12}, {"R", 0}, {"", 0},
                                                      {"R1a", 0},  {"Rabc", 0}, {"R-2", -2}};
  for (const auto &[code, number] : cases) EXPECT_EQ(ReleaseNumber(code), number) << code;
}

// Quotes and backslashes work as in a POSIX shell, but nothing is expanded. $HOME, backticks,
// $(...) and ; stay literal text. Inside double quotes, a backslash escapes only " and \, so \n
// stays two characters. Adjacent quoted and unquoted parts join into one word, '' yields one empty
// word, and empty input yields no words.
TEST(ShellWords, SplitLikeAShellWithoutExpansion) {
  using W = std::vector<std::string>;
  const std::pair<const char *, W> cases[] = {
      {"", {}},
      {"  -q  --mode=silent ", {"-q", "--mode=silent"}},
      {"'a b' \"c d\"", {"a b", "c d"}},
      {"a\\ b", {"a b"}},
      {"\"x\\\"y\\\\z\\n\"", {"x\"y\\z\\n"}},
      {"'$HOME' `id` $(id) ;rm", {"$HOME", "`id`", "$(id)", ";rm"}},
      {"pre'q'post", {"preqpost"}},
      {"''", {""}},
  };
  for (const auto &[text, words] : cases) {
    const auto split = SplitShellWords(text);
    ASSERT_TRUE(split) << text;
    EXPECT_EQ(*split, words) << text;
  }
  // An unclosed quote or a trailing backslash gives no value at all rather than a partial word
  // list.
  for (const char *bad : {"'open", "\"open", "end\\"}) EXPECT_FALSE(SplitShellWords(bad)) << bad;
}

// https is allowed to any host, and the scheme is matched without regard to case. Plain http is
// allowed only to a dotted-quad in 127.x.x.x with each part at most 255, with an optional port and
// user part. "127.0.0.1.evil.example" and "1270.0.0.1" fail, as do other schemes and an https
// address with no host.
TEST(UpdateSettings, DownloadAddresses) {
  const std::pair<const char *, bool> cases[] = {
      {"https://updates.example.com/Skimbolt.xml", true},
      {"HTTPS://updates.example.com/x", true},
      {"http://127.0.0.2:8080/x", true},
      {"http://user@127.1.2.3/x", true},
      {"http://updates.example.com/x", false},
      {"http://127.0.0.256/x", false},
      {"http://127.0.0.1.evil.example/x", false},
      {"http://1270.0.0.1/x", false},
      {"ftp://127.0.0.1/x", false},
      {"https://", false},
      {"file:///etc/passwd", false},
  };
  for (const auto &[url, allowed] : cases) EXPECT_EQ(IsAllowedUpdateUrl(url), allowed) << url;
}

// Digests are compared as lower-case hex text. A file that cannot be read gives no value rather
// than the digest of empty input.
TEST(Sha256, KnownDigests) {
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_FALSE(Sha256HexOfFile("/nonexistent/file"));
}
