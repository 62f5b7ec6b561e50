// skimbolt-cli with session files, site lists and exports, as a child
// process: a walk saved and exported, the saved session reopened without a
// walk, and damaged or missing files that stop everything and touch no output.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "CliProcess.h"
#include "LoopbackWeb.h"
#include "TestFiles.h"
#include "catalog/MessageCatalog.h"
#include "catalog/MessageIds.h"
#include "session/SessionOperations.h"

namespace skimbolt {
namespace {

using loopback::LoopbackPage;
using testing::ReadFileBytes;
using testing::RunSkimboltCli;
using testing::UnzippedMember;
using testing::WriteFileBytes;

// Each test gets its own scratch folder for settings and output files, and a loopback web whose
// sites exist only for that test.
class CliSessionTest : public ::testing::Test {
 protected:
  // Puts the shared arguments first (a settings folder inside the scratch folder, English
  // messages, and the two agent settings), then appends the caller's arguments in their given
  // order, so a later --set from `more` comes after the defaults.
  std::vector<std::string> Base(std::initializer_list<std::string> more) const {
    std::vector<std::string> arguments = {"--config", folder_ + "/settings", "--lang", "en", "--set", "AgentSpeedFactor=0",
                                          "--set", "AgentAdaptativeUse=false"};
    arguments.insert(arguments.end(), more);
    return arguments;
  }
  std::string PathOf(const std::string &name) const { return folder_ + "/" + name; }

  // Must stay declared before folder_, because folder_ is initialised from scratch_.Path() and
  // members are built in declaration order.
  testing::ScratchFolder scratch_;
  const std::string folder_ = scratch_.Path();
  loopback::LoopbackWeb web_;
};

// Three runs share one session file: a walk that saves it and exports IMs, a reopen with --no-walk
// that exports sites as CSV, and a reopen of the same file twice that exports JSON lines.
TEST_F(CliSessionTest, WalkSavedAndExportedThenReopenedWithoutWalking) {
  auto &site = web_.AddSite();
  // The home page links to one page and holds a skype link; b.html holds an icq link, so the walk
  // should find two IMs on two networks.
  site.SetPage("/", LoopbackPage::Html("<a href=\"/b.html\">b</a> <a href=\"skype:someone.here?call\">s</a>"));
  site.SetPage("/b.html", LoopbackPage::Html("<a href=\"icq:123456789\">icq</a>"));
  const std::string session = PathOf("s.vorx");
  const std::string workbook = PathOf("ims.xlsx");
  auto walk = RunSkimboltCli(Base({"--save-session", session, "--export", workbook, "--report", "ims", site.Url("/")}));
  ASSERT_EQ(walk.ExitCode, 0) << walk.Err;
  // Two IMs: skype:someone.here from "/" and icq:123456789 from "/b.html".
  EXPECT_NE(walk.Out.find("The total number of collected IMs is : 2."), std::string::npos) << walk.Out;

  const std::string saved = ReadFileBytes(session);
  // rfind with position 0 only matches at the start, so this checks that the file begins with the
  // XML declaration followed by CRLF.
  EXPECT_EQ(saved.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n", 0), 0u);
  EXPECT_NE(saved.find("<Url>" + site.Url("/") + "</Url>"), std::string::npos);
  EXPECT_NE(saved.find("<Settings>"), std::string::npos);  // SaveWarningMode 0 answers with the settings

  // The xlsx file is a zip; its workbook must name an "all" sheet plus one sheet for each IM
  // network found.
  const std::string sheets = UnzippedMember(workbook, "xl/workbook.xml");
  for (const char *name : {"name=\"all\"", "name=\"skype\"", "name=\"icq\""})
    EXPECT_NE(sheets.find(name), std::string::npos) << sheets;
  const std::string strings = UnzippedMember(workbook, "xl/sharedStrings.xml");
  EXPECT_NE(strings.find("someone.here"), std::string::npos);
  EXPECT_NE(strings.find("123456789"), std::string::npos);

  const std::string csv = PathOf("sites.csv");
  auto reopen = RunSkimboltCli(Base({"--session", session, "--no-walk", "--export", csv, "--report", "sites"}));
  ASSERT_EQ(reopen.ExitCode, 0) << reopen.Err;
  // Exactly a heading and one row are expected, because the session holds one site; the third
  // getline must fail.
  std::istringstream lines(ReadFileBytes(csv));
  std::string heading, row, extra;
  std::getline(lines, heading);
  std::getline(lines, row);
  EXPECT_FALSE(std::getline(lines, extra));
  // getline splits only at LF, so the CRLF line ending leaves a trailing "\r" in the heading.
  EXPECT_EQ(heading, "Web site,Level,Links,Pages,IMs,Min RT,Avg RT,Max RT,Scanned page,Progress\r");
  // The row must start with the site's address followed by level 0.
  EXPECT_EQ(row.rfind(site.Url("/") + ",0,", 0), 0u) << row;

  // The same session twice, as JSON lines: the second is added to the first.
  const std::string jsonl = PathOf("sites.jsonl");
  // The exit code, the number of JSON lines and the address on each line check that loading the
  // same session twice gives two rows.
  auto twice = RunSkimboltCli(Base({"--session", session, "--session", session, "--no-walk", "--export", jsonl,
                                    "--report", "sites"}));
  ASSERT_EQ(twice.ExitCode, 0) << twice.Err;
  std::istringstream objects(ReadFileBytes(jsonl));
  std::string line;
  std::size_t count = 0;
  while (std::getline(objects, line)) {
    // parse throws on a malformed line, which fails the test, so each line must be a complete JSON
    // object.
    const auto object = nlohmann::json::parse(line);
    EXPECT_EQ(object["url"], site.Url("/"));
    ++count;
  }
  EXPECT_EQ(count, 2u);
}

// A session saved with SiteSlowAdaptMaxFactor=7 from an imported list is reopened under pairs of
// OpenWarningMode and SaveWarningMode and saved again; what the new file holds shows whether the
// session's settings were applied.
TEST_F(CliSessionTest, SessionSettingsApplyUnlessTheOpenModeSaysNo) {
  // No walk happens in this test, so the listed address is only stored, never fetched.
  WriteFileBytes(PathOf("list.txt"), "http://127.0.0.1:9/\n");
  const std::string first = PathOf("first.vorx");
  auto save = RunSkimboltCli(Base({"--set", "SiteSlowAdaptMaxFactor=7", "--import", PathOf("list.txt"), "--no-walk",
                                   "--save-session", first}));
  ASSERT_EQ(save.ExitCode, 0) << save.Err;
  ASSERT_NE(ReadFileBytes(first).find("<SiteSlowAdaptMaxFactor>7</SiteSlowAdaptMaxFactor>"), std::string::npos);
  struct Case {
    const char *openMode;
    const char *saveMode;
    const char *expected;  // empty: no settings saved
  };
  // Open and save modes 0/0 and 1/1 keep the session's 7; open mode 2 gives 3 instead, so the
  // session's settings were not applied; save mode 2 writes no Settings element at all.
  const Case cases[] = {{"0", "0", "<SiteSlowAdaptMaxFactor>7<"},
                        {"1", "1", "<SiteSlowAdaptMaxFactor>7<"},
                        {"2", "1", "<SiteSlowAdaptMaxFactor>3<"},
                        {"1", "2", ""}};
  for (const auto &c : cases) {
    // Every case writes to the same path, so each run overwrites the previous case's output.
    const std::string second = PathOf("second.vorx");
    auto reopen = RunSkimboltCli(Base({"--set", std::string("OpenWarningMode=") + c.openMode, "--set",
                                       std::string("SaveWarningMode=") + c.saveMode, "--session", first, "--no-walk",
                                       "--save-session", second}));
    ASSERT_EQ(reopen.ExitCode, 0) << reopen.Err;
    const std::string saved = ReadFileBytes(second);
    EXPECT_NE(saved.find("<Url>http://127.0.0.1:9/</Url>"), std::string::npos);
    // An empty expected text marks the case in which no Settings element may appear.
    if (*c.expected == '\0') {
      EXPECT_EQ(saved.find("<Settings>"), std::string::npos) << c.openMode << c.saveMode;
    } else {
      EXPECT_NE(saved.find(c.expected), std::string::npos) << c.openMode << c.saveMode;
    }
  }
}

// Content that is not a session, a cut-off session and a missing file must each give exit code 2,
// the catalog's read-failure text and the reason, and must leave every output as it was.
TEST_F(CliSessionTest, BadSessionFilesStopBeforeAnyOutput) {
  WriteFileBytes(PathOf("foreign.vorx"), "<html>not a session</html>");
  // A valid XML header and signature that stop inside an open Site element.
  WriteFileBytes(PathOf("cut.vorx"), "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n <VORX>\r\n  <Signature>\r\n"
                                "   <Manager>VORX Manager</Manager>\r\n  </Signature>\r\n  <SiteList>\r\n   <Site>\r\n");
  struct Case {
    std::string file;
    const char *words;
  };
  const Case cases[] = {{PathOf("foreign.vorx"), "is not a session file"},
                        {PathOf("cut.vorx"), "appears to be corrupted"},
                        {PathOf("missing.vorx"), "is no longer available"}};
  const std::string out = PathOf("out.csv");
  const std::string saved = PathOf("saved.vorx");
  // Seeded with a known content, so an untouched file can be told apart from one that was
  // rewritten.
  WriteFileBytes(out, "previous");
  for (const auto &c : cases) {
    auto run = RunSkimboltCli(Base({"--session", c.file, "--no-walk", "--save-session", saved, "--export", out,
                                    "--report", "sites", "--sites", PathOf("rows.txt")}));
    EXPECT_EQ(run.ExitCode, 2) << c.file;
    EXPECT_NE(run.Err.find(GetCatalogText(msg::UnableReadFile)), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find(c.words), std::string::npos) << c.words << " in " << run.Err;
    EXPECT_EQ(ReadFileBytes(out), "previous");
    EXPECT_FALSE(std::filesystem::exists(saved));
    EXPECT_FALSE(std::filesystem::exists(PathOf("rows.txt")));
  }
}

// An imported list exported as text, then argument errors, then every format for both reports, a
// format taken from the extension, and the French help.
TEST_F(CliSessionTest, ImportedListsAndExportArguments) {
  WriteFileBytes(PathOf("list.txt"), "http://127.0.0.1:9/\nhttp://127.0.0.2:9/\n");
  const std::string text = PathOf("sites.out");
  auto run = RunSkimboltCli(Base({"--import", PathOf("list.txt"), "--no-walk", "--export", text, "--report", "sites",
                                  "--format", "txt"}));
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  // The text format holds one address per line with CRLF endings, in list order.
  EXPECT_EQ(ReadFileBytes(text), "http://127.0.0.1:9/\r\nhttp://127.0.0.2:9/\r\n");

  struct Case {
    std::vector<std::string> arguments;
    const char *words;
  };
  // Each case must exit with 2 and print its words on stderr; /dev/zero is refused both as an
  // import list and as a session.
  const Case cases[] = {
      {{"--no-walk", "--export", PathOf("x.csv")}, "--export needs --report"},
      {{"--no-walk", "--export", PathOf("x.doc"), "--report", "ims"}, "cannot be told from its extension"},
      {{"--no-walk", "--export", PathOf("x.csv"), "--report", "pages"}, "--report expects ims or sites"},
      {{"--no-walk", "--report", "ims"}, "--report goes with --export"},
      {{"--no-walk", "--export", PathOf("x.csv"), "--report", "ims", "--format", "doc"}, "--format expects"},
      {{"--import", PathOf("missing.txt"), "--no-walk"}, "is no longer available"},
      {{"--import", "/dev/zero", "--no-walk"}, "only an ordinary file can be read"},
      {{"--session", "/dev/zero", "--no-walk"}, "only an ordinary file can be read"},
  };
  for (const auto &c : cases) {
    // The shared arguments come first and the case's arguments are appended after them, because
    // cases differ in length.
    auto arguments = Base({});
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    auto bad = RunSkimboltCli(arguments);
    EXPECT_EQ(bad.ExitCode, 2) << c.words;
    EXPECT_NE(bad.Err.find(c.words), std::string::npos) << c.words << " in " << bad.Err;
  }
  // Every format of both reports, named or taken from the extension.
  for (const char *format : {"txt", "csv", "csv-semicolon", "html", "printer", "binary", "xlsx", "xml", "jsonl"}) {
    for (const char *report : {"ims", "sites"}) {
      const std::string file = PathOf(std::string(report) + "." + format);
      auto each = RunSkimboltCli(Base({"--import", PathOf("list.txt"), "--no-walk", "--export", file, "--report", report,
                                       "--format", format}));
      EXPECT_EQ(each.ExitCode, 0) << format << " " << report << ": " << each.Err;
      EXPECT_TRUE(std::filesystem::exists(file)) << file;
    }
  }
  // With no --format, the .xml extension chooses the format; the second imported address appearing
  // as a Url element shows that the XML was written.
  auto byName = RunSkimboltCli(Base({"--import", PathOf("list.txt"), "--no-walk", "--export", PathOf("sites.xml"),
                                     "--report", "sites"}));
  ASSERT_EQ(byName.ExitCode, 0) << byName.Err;
  EXPECT_NE(ReadFileBytes(PathOf("sites.xml")).find("<Url>http://127.0.0.2:9/</Url>"), std::string::npos);

  // Only the language is given; the French help must show the option with its localised
  // placeholder.
  auto help = RunSkimboltCli({"--help", "--lang", "fr"});
  EXPECT_NE(help.Out.find("--save-session FICHIER"), std::string::npos) << help.Out;
}

}  // namespace
}  // namespace skimbolt
