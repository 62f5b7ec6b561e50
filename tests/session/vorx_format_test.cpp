// Session documents: the writer pinned byte for byte by golden files, the
// round trip, the tolerant reader and its error codes, damaged inputs and the
// save that never destroys the previous file.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <random>
#include <pugixml.hpp>

#include "SessionFixture.h"
#include "session/MemoryClipboard.h"
#include "session/VORXClipBoardManager.h"
#include "session/VORXFileManager.h"
#include "session/VORXFormat.h"
#include "text/PlainText.h"
#include "text/RegexText.h"

namespace skimbolt {
namespace {

using testing::ReadFileBytes;
using testing::WriteFileBytes;
using testing_session::SessionFixture;

// Sets the global options that SaveTwoSites writes into the Settings block, so the bytes of the
// golden two-sites.vorx depend on every value here. AgentReadTimeOut 9000 is the value the round
// trip checks after reading back, and the golden file holds it as both TimeOutRead and
// TimeOutConnect, which the settings test replaces.
void SetGoldenSettings(TOptions &options) {
  options.SetParameter("AgentFurtiveMode", true);
  options.SetParameter("AgentAdaptativeFactor", 20);
  options.SetParameter("AgentAdaptativeUse", false);
  options.SetParameter("AgentHumanMaxWait", 8000);
  options.SetParameter("AgentHumanBehaviour", true);
  options.SetParameter("AgentSpeedFactor", 4);
  options.SetParameter("AgentMaxPause", 1500);
  options.SetParameter("FinderIMIEMode", 1);
  options.SetParameter("ScannerMailIEMode", 2);
  options.SetParameter("ScannerLinkIEMode", 1);
  options.SetParameter("ExtendedErrors", false);
  options.SetParameter("WalkerUseBlackList", false);
  options.SetParameter("SiteSlow", false);
  options.SetParameter("SiteSlowAdapt", false);
  options.SetParameter("SiteSlowAdaptMaxFactor", 7);
  options.SetParameter("AgentReadTimeOut", 9000);
}

// Options of the second golden site. The retry count 5, the 7 redirects and "html|xml" are what
// the repair tests compare with the global AgentRetry of 11 they set, to tell a value read from
// the file from one filled in by repair.
TSiteWalkerCapabilities SecondSiteCaps() {
  TSiteWalkerCapabilities caps;
  caps.AgentRetry = 5;
  caps.AcceptedTypes = "html|xml";
  caps.WalkerDefaultDepthPage = 4;
  caps.AgentMaxRedirects = 7;
  caps.Validate = true;
  caps.AgentCookiesManagerUse = false;
  return caps;
}

// CommentFR holds the two UTF-8 bytes of an accented letter. The code-page test swaps them for the
// single Windows-1252 byte and expects the same UTF-8 back.
TSessionDescription GoldenDescription() {
  TSessionDescription description;
  description.Author = "Ann Example";
  description.WebSite = "http://www.example.org/";
  description.Mail = "ann@example.org";
  description.CommentEN = "Two sites";
  description.CommentFR = "S\xc3\xa9" "ance du soir";
  description.PopUp = true;
  return description;
}

// Fixture for the file manager. The options, the site list, the driver and the temporary folder
// come from SessionFixture, and every test builds its own manager on them.
class VORXFormatTest : public SessionFixture {
 protected:
  // Writes the golden session of two sites to `path`.
  void SaveTwoSites(const std::string &path) {
    SetGoldenSettings(*options_);
    AddItem("http://a.example/");
    AddItem("http://b.example/start?x=1", SecondSiteCaps());
    TVORXFileManager manager(*options_);
    manager.Description = GoldenDescription();
    // ASSERT_EQ in a void helper only leaves the helper. The calling test goes on after a failed
    // save and fails later on the bytes it reads.
    ASSERT_EQ(manager.SaveToFile(path, sites_, true), TVORXError::None);
  }

  // Reads `bytes` as a file; loads it (repair as given). Returns the manager's code.
  TVORXError LoadBytes(const std::string &bytes, bool repair = true, bool applySettings = true,
                       bool *loaded = nullptr) {
    // Every call writes the same in.vorx, so each call replaces the previous input. What ReadFile
    // returns is not looked at: the code returned is the manager's ErrorCode after LoadDocument.
    const std::string path = PathOf("in.vorx");
    WriteFileBytes(path, bytes);
    TVORXFileManager manager(*options_);
    manager.ReadFile(path);
    // LoadDocument takes applySettings before repair, the reverse of this helper's parameters.
    const bool ok = manager.LoadDocument(applySettings, *driver_, repair);
    if (loaded) *loaded = ok;
    // The manager is local, so its Description is copied out here for the test to check after the
    // call.
    lastDescription_ = manager.Description;
    return manager.ErrorCode();
  }

  // Replaces only the first occurrence. A missing `from` fails the test but returns the text
  // unchanged, so the checks that follow still run.
  static std::string Replace(std::string text, const std::string &from, const std::string &to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  }

  TSessionDescription lastDescription_;
};

TEST_F(VORXFormatTest, EmptySiteListWithoutSettingsMatchesGoldenFile) {
  const std::string path = PathOf("empty.vorx");
  TVORXFileManager manager(*options_);
  ASSERT_EQ(manager.SaveToFile(path, sites_, false), TVORXError::None);
  EXPECT_EQ(ReadFileBytes(path), Golden("empty.vorx"));

  bool loaded = false;
  EXPECT_EQ(LoadBytes(ReadFileBytes(path), false, true, &loaded), TVORXError::None);
  EXPECT_TRUE(loaded);
  EXPECT_EQ(sites_.Count(), 0u);
  // Nothing was put into the writer's Description, so reading the file must give back a
  // default-constructed one.
  EXPECT_EQ(lastDescription_, TSessionDescription());
}

TEST_F(VORXFormatTest, TwoSitesWithSettingsAndDescriptionMatchGoldenFile) {
  const std::string path = PathOf("two.vorx");
  SaveTwoSites(path);
  EXPECT_EQ(ReadFileBytes(path), Golden("two-sites.vorx"));
}

TEST_F(VORXFormatTest, RoundTripWritesTheSameBytes) {
  const std::string first = PathOf("first.vorx");
  SaveTwoSites(first);
  sites_.Clear();
  // Fresh defaults: the settings must come from the file.
  auto reread = TOptions::CreateDefaults();
  TVORXFileManager reader(*reread);
  ASSERT_EQ(reader.ReadFile(first), TVORXError::None);
  ASSERT_TRUE(reader.HasSettings());
  // The driver built just below works on program_, so its Options are pointed at the fresh set.
  // Settings loaded from the file then land in `reread`, not in options_, and the last line points
  // them back.
  program_.Options = reread.get();
  TCrawlDriver driver(program_, alerts_);
  ASSERT_TRUE(reader.LoadDocument(true, driver, false));
  ASSERT_EQ(sites_.Count(), 2u);
  // Item(1) is the second site, whose options came from SecondSiteCaps.
  EXPECT_EQ(sites_.Item(1).Capabilities->AgentRetry, 5);
  EXPECT_EQ(sites_.Item(1).Capabilities->AcceptedTypes, "html|xml");
  EXPECT_EQ(reread->GetInt("AgentReadTimeOut"), 9000);
  EXPECT_EQ(reader.Description, GoldenDescription());

  const std::string second = PathOf("second.vorx");
  TVORXFileManager writer(*reread);
  writer.Description = reader.Description;
  ASSERT_EQ(writer.SaveToFile(second, sites_, true), TVORXError::None);
  // A second save byte for byte equal to the first shows that reading kept everything the writer
  // emits: sites, options, settings and description.
  EXPECT_EQ(ReadFileBytes(second), ReadFileBytes(first));
  program_.Options = options_.get();
}

TEST(VORXElementReader, FindsTrimsAndIgnoresCase) {
  struct Case {
    const char *text;
    const char *name;
    bool cdata;
    const char *attrName;
    const char *attrValue;
    const char *expected;
  };
  // Each row is: input text, element name, CDATA or not, attribute name and value, and the
  // expected result. Names match in any letter case, blanks around the value go, an empty element
  // gives "", the first of two duplicates wins, and an element without its end tag gives "". In
  // the CDATA row, "a ]]> b" comes back whole: the value ends only where "]]>" is followed by the
  // end tag.
  const Case cases[] = {
      {"<a><PageRetry>3</PageRetry></a>", "PageRetry", false, "", "", "3"},
      {"<pageretry>\t 4 \r\n</PAGERETRY>", "PageRetry", false, "", "", "4"},
      {"<PageRetry></PageRetry>", "PageRetry", false, "", "", ""},
      {"<Url>first</Url><Url>second</Url>", "Url", false, "", "", "first"},
      {"<Comment Lang=\"en\"><![CDATA[a ]]> b]]></Comment>", "Comment", true, "Lang", "en", "a ]]> b"},
      {"<Comment Lang=\"en\"><![CDATA[x]]></Comment><Comment Lang=\"fr\"><![CDATA[y]]></Comment>", "Comment", true,
       "Lang", "fr", "y"},
      {"<PageRetry>3", "PageRetry", false, "", "", ""},
      {"nothing here", "PageRetry", false, "", "", ""},
  };
  for (const auto &c : cases)
    EXPECT_EQ(ReadVORXElement(c.text, c.name, c.cdata, c.attrName, c.attrValue), c.expected) << c.text;
}

// The Manager name in the signature is compared without regard to case, while another name or
// other markup is refused as NotASession and loads nothing. Failing to open a path gives
// CannotOpen, before any content is judged.
TEST_F(VORXFormatTest, SignatureIsCheckedWithoutRegardToCase) {
  const std::string golden = Golden("empty.vorx");
  EXPECT_EQ(LoadBytes(Replace(golden, "VORX Manager", "vorx manager")), TVORXError::None);
  bool loaded = true;
  EXPECT_EQ(LoadBytes(Replace(golden, "VORX Manager", "Other Manager"), true, true, &loaded),
            TVORXError::NotASession);
  EXPECT_FALSE(loaded);
  EXPECT_EQ(LoadBytes("<html><body>not a session</body></html>"), TVORXError::NotASession);
  // An empty input is NotASession, not Truncated.
  EXPECT_EQ(LoadBytes(""), TVORXError::NotASession);

  TVORXFileManager manager(*options_);
  EXPECT_EQ(manager.ReadFile(PathOf("missing.vorx")), TVORXError::CannotOpen);
  EXPECT_EQ(manager.ReadFile(folder_.string()), TVORXError::CannotOpen);
}

TEST_F(VORXFormatTest, TruncatedFileIsReportedAndLoadsNothing) {
  const std::string path = PathOf("two.vorx");
  SaveTwoSites(path);
  const std::string whole = ReadFileBytes(path);
  sites_.Clear();
  // 5000 differs from the 9000 in the file, so if a damaged file's settings were applied, the
  // check in the loop would see it.
  options_->SetParameter("AgentReadTimeOut", 5000);
  // Cut inside the second site, after its Url, and just before the root end.
  for (const std::size_t length : {whole.find("<Url>http://b") + 40, whole.size() - 10, whole.size() / 2}) {
    bool loaded = true;
    // Each cut gives Truncated even with repair and settings both allowed: the site list stays
    // empty and the settings are not touched. The cuts are 40 bytes past the start of the second
    // site's Url, ten bytes before the end, and half the file.
    EXPECT_EQ(LoadBytes(whole.substr(0, length), true, true, &loaded), TVORXError::Truncated) << length;
    EXPECT_FALSE(loaded);
    EXPECT_EQ(sites_.Count(), 0u);
    EXPECT_EQ(options_->GetInt("AgentReadTimeOut"), 5000) << "settings of a damaged file were applied";
  }
}

TEST_F(VORXFormatTest, MissingSiteOptionIsRepairedOnlyWhenAllowed) {
  const std::string path = PathOf("two.vorx");
  SaveTwoSites(path);
  sites_.Clear();
  // Removes the PageRetry line of the second site, the only one holding 5. The search text pins
  // the golden layout: five spaces of indent and CRLF line ends.
  const std::string damaged = Replace(ReadFileBytes(path), "     <PageRetry>5</PageRetry>\r\n", "");
  options_->SetParameter("AgentRetry", 11);
  options_->SetParameter("AgentReadTimeOut", 5000);

  bool loaded = true;
  // Repair off, settings on: the file is judged Repairable and nothing at all is loaded, settings
  // included.
  EXPECT_EQ(LoadBytes(damaged, false, true, &loaded), TVORXError::Repairable);
  EXPECT_FALSE(loaded);
  EXPECT_EQ(sites_.Count(), 0u);
  EXPECT_EQ(options_->GetInt("AgentReadTimeOut"), 5000);

  // Repair on, settings off: the same code comes back, but the sites now load, and the missing
  // option takes the global AgentRetry of 11.
  EXPECT_EQ(LoadBytes(damaged, true, false, &loaded), TVORXError::Repairable);
  EXPECT_TRUE(loaded);
  ASSERT_EQ(sites_.Count(), 2u);
  EXPECT_EQ(sites_.Item(1).Capabilities->AgentRetry, 11);  // the global value
  EXPECT_EQ(sites_.Item(1).Capabilities->AgentMaxRedirects, 7);  // the rest from the file
  EXPECT_EQ(sites_.Item(0).Capabilities->AgentRetry, 3);
  EXPECT_EQ(options_->GetInt("AgentReadTimeOut"), 5000);  // settings not asked for
}

TEST_F(VORXFormatTest, UnreadableSiteBlocksAndDescriptionAreReported) {
  const std::string path = PathOf("two.vorx");
  SaveTwoSites(path);
  sites_.Clear();
  const std::string whole = ReadFileBytes(path);
  struct Case {
    const char *what;
    std::string bytes;
  };
  // Each case damages one thing the reader cannot fill in on its own: a missing Url, a site block
  // running into the next one, a PopUp that is not a boolean, "yes" given for a boolean option,
  // and "2x" given for an integer option. With repair off, each case must load nothing.
  const Case cases[] = {
      {"site without url", Replace(whole, "<Url>http://a.example/</Url>", "")},
      {"site without end", Replace(whole, "    </Options>\r\n   </Site>\r\n   <Site>", "   <Site>")},
      {"popup not a boolean", Replace(whole, "<PopUp>True</PopUp>", "<PopUp>maybe</PopUp>")},
      {"boolean option not a boolean", Replace(whole, "<SiteSecured>True</SiteSecured>", "<SiteSecured>yes</SiteSecured>")},
      {"integer option not a number", Replace(whole, "<PageMaxSize>200</PageMaxSize>", "<PageMaxSize>2x</PageMaxSize>")},
  };
  for (const auto &c : cases) {
    sites_.Clear();
    bool loaded = true;
    EXPECT_EQ(LoadBytes(c.bytes, false, false, &loaded), TVORXError::Repairable) << c.what;
    EXPECT_FALSE(loaded) << c.what;
    EXPECT_EQ(sites_.Count(), 0u) << c.what;
  }
}

TEST_F(VORXFormatTest, DamagedSiteBlocksWithReadableAddressesAreRecovered) {
  const std::string path = PathOf("two.vorx");
  SaveTwoSites(path);
  sites_.Clear();
  const std::string whole = ReadFileBytes(path);
  options_->SetParameter("AgentRetry", 11);
  struct Case {
    const char *what;
    std::string bytes;
    std::size_t sites;
    std::size_t recovered;
    std::size_t lost;
    bool optionsRepaired;  // some option of the second site took the global value
  };
  // Columns: the damaged bytes, then the sites, recovered sites and lost blocks that ReadFile is
  // expected to count. The first four cases drop the end of a block, or everything after the
  // second Url, yet keep both addresses. Only the cut case loses the second site's Options, so
  // those options take the global values: AgentRetry 11 and an empty AcceptedTypes. The last case
  // adds a bare <Site> before the first block: one block is counted lost, and both real sites
  // still come through.
  const Case cases[] = {
      {"first site without end", Replace(whole, "    </Options>\r\n   </Site>\r\n   <Site>", "    </Options>\r\n   <Site>"),
       2, 1, 0, false},
      {"last site without end", Replace(whole, "    </Options>\r\n   </Site>\r\n  </SiteList>", "    </Options>\r\n  </SiteList>"),
       2, 1, 0, false},
      {"last site without the end of its options", Replace(whole, "    </Options>\r\n   </Site>\r\n  </SiteList>", "  </SiteList>"),
       2, 1, 0, false},
      {"last site cut after its address",
       whole.substr(0, whole.find("<Options>", whole.find("http://b.example"))) + "\r\n  </SiteList>\r\n </VORX>\r\n",
       2, 1, 0, true},
      {"a block without an address and without end",
       Replace(whole, "   <Site>\r\n    <Url>http://a.example/</Url>", "   <Site>\r\n   <Site>\r\n    <Url>http://a.example/</Url>"),
       2, 0, 1, false},
  };
  for (const auto &c : cases) {
    sites_.Clear();
    WriteFileBytes(PathOf("in.vorx"), c.bytes);
    TVORXFileManager manager(*options_);
    // ReadFile alone already gives Repairable and fills in the document's counters, which are
    // checked before anything is loaded.
    EXPECT_EQ(manager.ReadFile(PathOf("in.vorx")), TVORXError::Repairable) << c.what;
    const TVORXDocument &document = manager.Document();
    EXPECT_EQ(document.Sites.size(), c.sites) << c.what;
    EXPECT_EQ(document.RecoveredSites, c.recovered) << c.what;
    EXPECT_EQ(document.LostSiteBlocks, c.lost) << c.what;
    // Loading with repair on puts the two sites in, in file order, whatever the damage was.
    ASSERT_TRUE(manager.LoadDocument(false, *driver_, true)) << c.what;
    ASSERT_EQ(sites_.Count(), 2u) << c.what;
    EXPECT_EQ(sites_.Item(0).URL, "http://a.example/") << c.what;
    EXPECT_EQ(sites_.Item(1).URL, "http://b.example/start?x=1") << c.what;
    const TSiteWalkerCapabilities &second = *sites_.Item(1).Capabilities;
    EXPECT_EQ(second.AgentRetry, c.optionsRepaired ? 11 : 5) << c.what;
    EXPECT_EQ(second.AcceptedTypes, c.optionsRepaired ? std::string() : std::string("html|xml")) << c.what;
    EXPECT_EQ(document.RepairedOptions > 0, c.optionsRepaired) << c.what;
  }
}

TEST_F(VORXFormatTest, OnlyRegularFilesUnderTheLimitAreRead) {
  const std::string path = PathOf("two.vorx");
  SaveTwoSites(path);
  const std::string large = PathOf("large.vorx");
  std::filesystem::copy_file(path, large);
  // One byte past kSessionFileMaxBytes. The copy at exactly the limit must still read, which shows
  // that trailing NUL padding after the root end is accepted.
  std::filesystem::resize_file(large, kSessionFileMaxBytes + 1);
  const std::string atLimit = PathOf("limit.vorx");
  std::filesystem::copy_file(path, atLimit);
  std::filesystem::resize_file(atLimit, kSessionFileMaxBytes);  // padded with NUL bytes after the root
  const std::string pipe = PathOf("pipe.vorx");
  // A FIFO with no writer. Opening it to read blocks by default, so the NotAFile expected for it
  // means the reader turns it away without waiting for data.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  struct Case {
    std::string path;
    TVORXError error;
    TBoundedReadOutcome outcome;
  };
  // Each case is a path, the code ReadFile should return, and the outcome ReadOutcome should
  // report. /dev/zero, the FIFO and the folder are all NotAFile, a missing path is CannotOpen, and
  // the larger copy is TooLarge.
  const Case cases[] = {
      {path, TVORXError::None, TBoundedReadOutcome::Read},
      {atLimit, TVORXError::None, TBoundedReadOutcome::Read},
      {large, TVORXError::CannotOpen, TBoundedReadOutcome::TooLarge},
      {"/dev/zero", TVORXError::CannotOpen, TBoundedReadOutcome::NotAFile},
      {pipe, TVORXError::CannotOpen, TBoundedReadOutcome::NotAFile},
      {folder_.string(), TVORXError::CannotOpen, TBoundedReadOutcome::NotAFile},
      {PathOf("missing.vorx"), TVORXError::CannotOpen, TBoundedReadOutcome::CannotOpen},
  };
  for (const auto &c : cases) {
    TVORXFileManager manager(*options_);
    EXPECT_EQ(manager.ReadFile(c.path), c.error) << c.path;
    EXPECT_EQ(manager.ReadOutcome(), c.outcome) << c.path;
    // Only a file that was read holds the two golden sites. Every refused path leaves an empty
    // document.
    EXPECT_EQ(manager.Document().Sites.size(), c.error == TVORXError::None ? 2u : 0u) << c.path;
  }
}

// Files of older versions hold their code page's bytes under the UTF-8
// declaration: they are read as Windows-1252 into the program's UTF-8, and
// character references give UTF-8 whatever their character.
TEST_F(VORXFormatTest, WindowsByteUnderUtf8DeclarationStillLoads) {
  // Swaps the UTF-8 é for the single byte E9 and adds byte 80. Read as Windows-1252, these become
  // é and the euro sign, each stored as UTF-8; the CommentFR check shows 80 coming out as E2 82
  // AC.
  std::string legacy = Replace(Golden("two-sites.vorx"), "S\xc3\xa9" "ance", "S\xe9" "ance \x80");
  legacy = Replace(legacy, "http://b.example/start?x=1", "http://b.example/caf\xe9?x=1");
  EXPECT_EQ(LoadBytes(legacy), TVORXError::None);
  EXPECT_EQ(lastDescription_.CommentFR, "S\xc3\xa9" "ance \xe2\x82\xac du soir");
  ASSERT_EQ(sites_.Count(), 2u);
  EXPECT_NE(sites_.Item(1).URL.find("caf\xc3\xa9"), std::string::npos) << sites_.Item(1).URL;

  // Character references decode to UTF-8 whatever their length: &#233; gives 2 bytes, &#x416;
  // gives 2, and &#x1F600; gives 4. A lone surrogate (D800) and one past the last code point
  // (1114112, which is 0x110000) are kept as written.
  const std::string references = Replace(Golden("two-sites.vorx"), "<Author>Ann Example</Author>",
                                         "<Author>&#233;lodie &#x416; &#x1F600; &#xD800; &#1114112;</Author>");
  EXPECT_EQ(LoadBytes(references), TVORXError::None);
  EXPECT_EQ(lastDescription_.Author, "\xc3\xa9lodie \xd0\x96 \xf0\x9f\x98\x80 &#xD800; &#1114112;");
}

// What the program holds is written as it is: UTF-8 in, the same UTF-8 out,
// and read back the same; a stray byte (which no held text should have)
// cannot make the file unreadable as UTF-8.
TEST_F(VORXFormatTest, HeldUtf8IsWrittenOnceAndReadBack) {
  // Held text has a two-byte É, a Cyrillic letter, an é, and the markup characters & and <. Both
  // escape functions must give it back unchanged after unescaping.
  const std::string held = "\xc3\x89lodie \xd0\x96 caf\xc3\xa9 & <b>";
  EXPECT_EQ(UnescapeVORXText(EscapeVORXText(held)), held);
  EXPECT_EQ(UnescapeVORXCdata(EscapeVORXCdata(held)), held);
  EXPECT_EQ(EscapeVORXText("caf\xc3\xa9"), "caf\xc3\xa9");
  // A lone E9 is not valid UTF-8, so it is written as EF BF BD, the UTF-8 for U+FFFD, and the file
  // stays valid UTF-8.
  EXPECT_EQ(EscapeVORXText("caf\xe9"), "caf\xef\xbf\xbd");
}

TEST_F(VORXFormatTest, MarkupCharactersInValuesKeepTheFileWellFormed) {
  // The URL carries &, <, >, double and single quotes, and the comment carries "]]>", which would
  // end a CDATA section early if written as is.
  const std::string url = "http://a.example/p.php?a=1&b=<2>&c=\"q\"&d='s'";
  AddItem(url);
  const std::string path = PathOf("markup.vorx");
  TVORXFileManager writer(*options_);
  writer.Description.CommentEN = "ends ]]> inside & <b>";
  writer.Description.Author = "A & B <c>";
  ASSERT_EQ(writer.SaveToFile(path, sites_, true), TVORXError::None);

  pugi::xml_document xml;
  const auto parsed = xml.load_file(path.c_str());
  ASSERT_TRUE(parsed) << parsed.description();
  // child_value gives the text after entity decoding. Equality with the raw URL shows that every
  // markup character was escaped and none was dropped.
  EXPECT_EQ(std::string(xml.child("VORX").child("SiteList").child("Site").child_value("Url")), url);
  EXPECT_EQ(std::string(xml.child("VORX").child("Description").child_value("Author")), "A & B <c>");

  sites_.Clear();
  TVORXFileManager reader(*options_);
  ASSERT_EQ(reader.ReadFile(path), TVORXError::None);
  ASSERT_TRUE(reader.LoadDocument(false, *driver_, false));
  ASSERT_EQ(sites_.Count(), 1u);
  EXPECT_EQ(reader.Description.CommentEN, "ends ]]> inside & <b>");
  EXPECT_EQ(reader.Description.Author, "A & B <c>");
  EXPECT_EQ(reader.Document().Sites[0].Url, url);
}

TEST_F(VORXFormatTest, RawAmpersandOfOlderFilesStillLoads) {
  const std::string legacy =
      Replace(Golden("two-sites.vorx"), "http://b.example/start?x=1", "http://b.example/start?x=1&y=2&amp;z=3");
  // Older files mix a raw & with &amp;. Both read as a single &, so x=1&y=2&amp;z=3 loads as
  // x=1&y=2&z=3.
  EXPECT_EQ(LoadBytes(legacy), TVORXError::None);
  ASSERT_EQ(sites_.Count(), 2u);
  EXPECT_EQ(sites_.Item(1).URL, "http://b.example/start?x=1&y=2&z=3");
}

TEST_F(VORXFormatTest, ReindentedFileWithOtherLineEndsReadsTheSame) {
  std::string golden = Golden("two-sites.vorx");
  std::string relaid;
  // Drops every CR and turns each LF, with the spaces after it, into LF plus two tabs. For
  // example, "\r\n   <Site>" becomes "\n\t\t<Site>".
  for (std::size_t i = 0; i < golden.size(); ++i) {
    if (golden[i] == '\r') continue;
    if (golden[i] == '\n') {
      relaid += "\n\t\t";
      while (i + 1 < golden.size() && golden[i + 1] == ' ') ++i;
      continue;
    }
    relaid += golden[i];
  }
  EXPECT_EQ(LoadBytes(relaid), TVORXError::None);
  ASSERT_EQ(sites_.Count(), 2u);
  EXPECT_EQ(sites_.Item(1).URL, "http://b.example/start?x=1");
  EXPECT_EQ(sites_.Item(1).Capabilities->AcceptedTypes, "html|xml");
  EXPECT_TRUE(sites_.Item(1).Capabilities->Validate);
  EXPECT_EQ(sites_.Item(1).Capabilities->AgentMaxRedirects, 7);
  EXPECT_FALSE(sites_.Item(1).Capabilities->AgentCookiesManagerUse);
}

// Each edit tests one rule of settings and options read from a file. With TimeOutRead 3000
// followed by TimeOutConnect 7000, the read time-out ends at 7000. "fast" is unreadable and leaves
// the current speed factor of 6. 999999 is clamped to 20000, 55 to 40, a PageRetry of 99 to 20,
// and a depth of -3 to 0.
TEST_F(VORXFormatTest, SettingsAreConvertedClampedAndTheLaterTimeOutWins) {
  std::string golden = Golden("two-sites.vorx");
  golden = Replace(golden, "<TimeOutRead>9000</TimeOutRead>", "<TimeOutRead>3000</TimeOutRead>");
  golden = Replace(golden, "<TimeOutConnect>9000</TimeOutConnect>", "<TimeOutConnect>7000</TimeOutConnect>");
  golden = Replace(golden, "<BehaviourSpeedFactor>4</BehaviourSpeedFactor>", "<BehaviourSpeedFactor>fast</BehaviourSpeedFactor>");
  golden = Replace(golden, "<BehaviourWalkerMaxpause>1500</BehaviourWalkerMaxpause>",
                   "<BehaviourWalkerMaxpause>999999</BehaviourWalkerMaxpause>");
  golden = Replace(golden, "<BehaviourAdaptativeFactor>20</BehaviourAdaptativeFactor>",
                   "<BehaviourAdaptativeFactor>55</BehaviourAdaptativeFactor>");
  golden = Replace(golden, "<PageRetry>5</PageRetry>", "<PageRetry>99</PageRetry>");
  golden = Replace(golden, "<WalkerPageDepth>4</WalkerPageDepth>", "<WalkerPageDepth>-3</WalkerPageDepth>");
  options_->SetParameter("AgentSpeedFactor", 6);
  options_->SetParameter("WalkerAllowedMaxSite", 15);
  // Values that are clamped or unreadable here still give None, not Repairable.
  EXPECT_EQ(LoadBytes(golden), TVORXError::None);
  EXPECT_EQ(options_->GetInt("AgentReadTimeOut"), 7000);
  EXPECT_EQ(options_->GetInt("AgentSpeedFactor"), 6);
  EXPECT_EQ(options_->GetInt("AgentMaxPause"), 20000);
  EXPECT_EQ(options_->GetInt("AgentAdaptativeFactor"), 40);
  EXPECT_TRUE(options_->GetBool("AgentFurtiveMode"));
  ASSERT_EQ(sites_.Count(), 2u);
  EXPECT_EQ(sites_.Item(1).Capabilities->AgentRetry, 20);
  EXPECT_EQ(sites_.Item(1).Capabilities->WalkerDefaultDepthPage, 0);
  // WalkerAllowedMaxSite, set to 15, caps the per-site value read from the file.
  EXPECT_EQ(sites_.Item(0).Capabilities->WalkerDefaultMaxSite, 15);  // 20 in the file, 15 allowed
}

// Two blocks with the same URL and the same options, plus a third with the same URL but AgentRetry
// 9. Only the exact duplicate is dropped, so two sites remain, and the second keeps its 9.
TEST_F(VORXFormatTest, IdenticalSiteBlocksLoadAsOneSite) {
  AddItem("http://a.example/");
  AddItem("http://a.example/");
  TSiteWalkerCapabilities other;
  other.AgentRetry = 9;
  AddItem("http://a.example/", other);
  TVORXFileManager writer(*options_);
  const std::string path = PathOf("dup.vorx");
  ASSERT_EQ(writer.SaveToFile(path, sites_, false), TVORXError::None);
  sites_.Clear();
  EXPECT_EQ(LoadBytes(ReadFileBytes(path)), TVORXError::None);
  ASSERT_EQ(sites_.Count(), 2u);
  EXPECT_EQ(sites_.Item(1).Capabilities->AgentRetry, 9);
}

TEST_F(VORXFormatTest, FiveThousandSitesAreAllLoaded) {
  constexpr int kSites = 5000;
  for (int i = 0; i < kSites; ++i) AddItem("http://site" + std::to_string(i) + ".example/");
  const std::string path = PathOf("many.vorx");
  TVORXFileManager writer(*options_);
  ASSERT_EQ(writer.SaveToFile(path, sites_, true), TVORXError::None);
  sites_.Clear();
  EXPECT_EQ(LoadBytes(ReadFileBytes(path)), TVORXError::None);
  ASSERT_EQ(sites_.Count(), static_cast<std::size_t>(kSites));
  // Spot checks at the first, the second, the middle and the last site show that order is kept
  // across the whole list.
  for (int i : {0, 1, 2500, kSites - 1})
    EXPECT_EQ(sites_.Item(static_cast<std::size_t>(i)).URL, "http://site" + std::to_string(i) + ".example/");
}

TEST_F(VORXFormatTest, FailedSaveKeepsThePreviousFileAndIsReported) {
  const std::string path = PathOf("kept.vorx");
  TVORXFileManager manager(*options_);
  ASSERT_EQ(manager.SaveToFile(path, sites_, false), TVORXError::None);
  const std::string before = ReadFileBytes(path);

  // A folder that is a file: nothing can be created in it.
  EXPECT_EQ(manager.SaveToFile(path + "/inside.vorx", sites_, false), TVORXError::CannotCreate);

  // A write that fails half-way (file size limit), over the existing file.
  for (int i = 0; i < 200; ++i) AddItem("http://site" + std::to_string(i) + ".example/");
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // With SIGXFSZ ignored, a write past RLIMIT_FSIZE fails with an error instead of ending the
  // process. The limit and the handler are restored right after the save, so later writes in the
  // test run are not limited.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const TVORXError error = manager.SaveToFile(path, sites_, false);
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(error, TVORXError::CannotWrite);
  // The file that existed before must be untouched after the failed write.
  EXPECT_EQ(ReadFileBytes(path), before);
  std::size_t leftovers = 0;
  // Every entry in the folder other than the kept file counts, so a temporary file left behind by
  // the failed save shows up here.
  for (const auto &entry : std::filesystem::directory_iterator(folder_)) leftovers += entry.path() != path ? 1 : 0;
  EXPECT_EQ(leftovers, 0u);
}

// ---- Clipboard ----

class VORXClipboardTest : public SessionFixture {
 protected:
  TMemoryClipboard clipboard_;
};

TEST_F(VORXClipboardTest, PastedSitesKeepTheirOrderAtTheSelectedRow) {
  // Only selected rows are copied. The clipboard text has no Description or Settings blocks.
  for (int i = 0; i < 3; ++i) AddItem("http://copy" + std::to_string(i) + ".example/").ListItem->Selected = true;
  TVORXClipBoardManager manager(*options_, clipboard_);
  ASSERT_EQ(manager.CopyToClipboard(sites_), TVORXError::None);
  const auto text = clipboard_.GetText();
  ASSERT_TRUE(text);
  EXPECT_EQ(text->find("<Description>"), std::string::npos);
  EXPECT_EQ(text->find("<Settings>"), std::string::npos);

  sites_.Clear();
  for (int i = 0; i < 8; ++i) AddItem("http://row" + std::to_string(i) + ".example/");
  // Pasting at row 5 of 8 puts the three copies at rows 5, 6 and 7 in their copied order, and they
  // arrive selected. The old rows 5 to 7 move to rows 8 to 10.
  EXPECT_EQ(manager.PasteFromClipboard(*driver_, 5), 3u);
  EXPECT_EQ(manager.ErrorCode(), TVORXError::None);
  ASSERT_EQ(sites_.Count(), 11u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(sites_.Item(5 + static_cast<std::size_t>(i)).URL, "http://copy" + std::to_string(i) + ".example/");
    EXPECT_TRUE(sites_.Row(5 + static_cast<std::size_t>(i)).Selected);
  }
  // With -1, the three go after the eleven rows, as rows 11 to 13. The last of them is not
  // selected.
  EXPECT_EQ(manager.PasteFromClipboard(*driver_, -1), 3u);
  EXPECT_FALSE(sites_.Row(13).Selected);
}

TEST_F(VORXClipboardTest, CutDeletesRowsOnlyWhenTheClipboardHoldsThem) {
  AddItem("http://keep.example/");
  AddItem("http://cut.example/").ListItem->Selected = true;
  TVORXClipBoardManager manager(*options_, clipboard_);
  // A clipboard that refuses the text makes the cut fail, and both rows stay.
  clipboard_.Refuse = true;
  EXPECT_NE(manager.CutToClipboard(sites_), TVORXError::None);
  EXPECT_EQ(sites_.Count(), 2u);

  clipboard_.Refuse = false;
  // Once the clipboard takes the text, only the selected row is removed, and its URL is on the
  // clipboard.
  EXPECT_EQ(manager.CutToClipboard(sites_), TVORXError::None);
  ASSERT_EQ(sites_.Count(), 1u);
  EXPECT_EQ(sites_.Item(0).URL, "http://keep.example/");
  EXPECT_NE(clipboard_.GetText()->find("http://cut.example/"), std::string::npos);
}

TEST_F(VORXClipboardTest, ForeignTextIsNotPastedAndHeldSessionsComeBack) {
  TVORXClipBoardManager manager(*options_, clipboard_);
  clipboard_.SetText("just some text");
  EXPECT_EQ(manager.PasteFromClipboard(*driver_, -1), 0u);
  EXPECT_EQ(manager.ErrorCode(), TVORXError::NotOnClipboard);
  // Foreign text is neither pasted nor held: the clipboard keeps it as it was.
  manager.HoldClipboardSession();
  EXPECT_FALSE(manager.HoldsSession());
  EXPECT_EQ(clipboard_.GetText(), "just some text");

  AddItem("http://held.example/").ListItem->Selected = true;
  ASSERT_EQ(manager.CopyToClipboard(sites_), TVORXError::None);
  const auto document = clipboard_.GetText();
  // A session document on the clipboard is taken off by Hold, which leaves GetText empty, and
  // Restore puts the same text back.
  manager.HoldClipboardSession();
  EXPECT_TRUE(manager.HoldsSession());
  EXPECT_FALSE(clipboard_.GetText());
  manager.RestoreClipboardSession();
  EXPECT_EQ(clipboard_.GetText(), document);
}

}  // namespace
}  // namespace skimbolt

namespace skimbolt {
namespace {

// The element reader as a regular expression over the text: the lazy match
// of the start text, at least one character and the end text, then the
// start removed, leading blanks, the end and trailing blanks.
std::string ReadElementByPattern(std::string_view text, std::string_view name, bool cdata) {
  // In CDATA mode, the start and end texts include the CDATA markers, and the pattern versions
  // escape their brackets. (?is) lets names match in any case and lets the dot cross line ends.
  std::string start = "<" + std::string(name) + ">";
  std::string end = "</" + std::string(name) + ">";
  std::string startPattern = start, endPattern = end;
  if (cdata) {
    start += "<![CDATA[";
    startPattern += "<!\\[CDATA\\[";
    end = "]]>" + end;
    endPattern = "\\]\\]>" + endPattern;
  }
  std::string match = FirstMatch("(?is)(" + startPattern + ".+?" + endPattern + ")", text);
  if (match.empty()) return {};
  match = RemoveFirst(start, match);
  std::size_t first = 0;
  while (first < match.size() && static_cast<unsigned char>(match[first]) <= 32) ++first;
  match = match.substr(first);
  // If what is left after the blanks is no longer than the end text, there is no value. For
  // example, "<Url> </Url>" leaves "</Url>", six characters, the length of the end, so the result
  // is "".
  if (match.size() <= end.size()) return {};
  match = RemoveFirst(end, match);
  while (!match.empty() && static_cast<unsigned char>(match.back()) <= 32) match.pop_back();
  return match;
}

// A seeded random mix of tags, blanks, CDATA markers and stray brackets, two to ten pieces per
// round, is read for three name and mode pairs, once by FindVORXElement and once by the pattern
// definition.
TEST(VORXElementReader, AgreesWithThePatternDefinition) {
  std::mt19937 random(7);
  const std::vector<std::string> pieces = {"<PageRetry>", "</PageRetry>", "<Url>", "</Url>", " ", "\t", "\r\n", "3",
                                           "http://a.example/", "x", "<![CDATA[", "]]>", "<Other>", "</Other>", "]"};
  std::size_t compared = 0;
  std::size_t foundValues = 0;
  for (int round = 0; round < 4000; ++round) {
    std::string text;
    const int count = 2 + static_cast<int>(random() % 9);
    for (int i = 0; i < count; ++i) text += pieces[random() % pieces.size()];
    for (const auto &[name, cdata] : {std::pair{"PageRetry", false}, std::pair{"Url", false}, std::pair{"Url", true}}) {
      const std::string byPattern = ReadElementByPattern(text, name, cdata);
      const auto found = FindVORXElement(text, name, cdata);
      // The pattern needs one character between the tags: an empty element
      // reads as empty here, where the pattern runs on to a later end tag.
      const std::string start = std::string("<") + name + ">" + (cdata ? "<![CDATA[" : "");
      const std::string end = std::string(cdata ? "]]>" : "") + "</" + name + ">";
      const std::size_t at = FindNoCase(text, start);
      // Skips the texts where the first start tag is directly followed by its end tag, the one
      // case in which the two readers are expected to differ.
      if (at != std::string::npos && FindNoCase(text, end, at + start.size()) == at + start.size()) continue;
      // An element that is not found compares as the empty string, the pattern's "no match".
      EXPECT_EQ(found.value_or(std::string()), byPattern) << text << " / " << name << (cdata ? " cdata" : "");
      ++compared;
      foundValues += byPattern.empty() ? 0 : 1;
    }
  }
  // At least 5000 compared cases, over 150 of them with a value found, show that the random texts
  // reach real elements and not just misses.
  EXPECT_GT(compared, 5000u);
  EXPECT_GT(foundValues, 150u);
}

}  // namespace
}  // namespace skimbolt
