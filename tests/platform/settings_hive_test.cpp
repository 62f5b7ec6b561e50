/*
 * Tests a settings store that keeps registry-style keys and typed values in memory and saves them
 * as one text file in a folder. The lower layers come first: path splitting, a single node's
 * case-folded names and insertion order, the hive's key tree with its depth limit, and the
 * accessor that holds one current key and loses it when that key is deleted or the hive reloaded.
 * The text format follows, with round trips of awkward bytes, parse errors tied to a line, and
 * hand-edited forms. The HiveFolder fixture then gives each file test a fresh temporary folder, to
 * check byte-stable saves, private file modes, the setting aside of damaged files, leftovers of
 * interrupted saves, hives saved by several threads side by side, and the choice of default folder
 * from the environment.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "TestFiles.h"
#include "platform/HiveKey.h"
#include "platform/HiveNode.h"
#include "platform/HiveTextFormat.h"
#include "platform/SettingsHive.h"

namespace fs = std::filesystem;
using namespace skimbolt;

namespace {

using Names = std::vector<std::string>;
using skimbolt::testing::ReadFileBytes;
using skimbolt::testing::WriteFileBytes;

// Holds every byte value once, in order from 0 to 255, including NUL and all control bytes, so one
// text covers every byte the format must escape.
std::string AllBytes() {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  return all;
}

// Files of `folder` whose name begins with `prefix`.
Names FilesStartingWith(const fs::path &folder, const std::string &prefix) {
  // Only the top level of the folder is listed, because directory_iterator does not recurse. Bare
  // names are returned in the order the file system yields them, so callers compare counts or
  // emptiness, never order.
  Names found;
  for (const auto &entry : fs::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    // A reverse search starting at position 0 can only succeed at 0, so this is a starts-with
    // test. An empty prefix would match every name.
    if (name.rfind(prefix, 0) == 0) found.push_back(name);
  }
  return found;
}

// Checks only the shape of each sequence: a lead byte announcing a length, followed by that many
// continuation bytes. That is enough to prove the written text holds no stray high byte.
bool IsValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    auto c = static_cast<unsigned char>(text[i]);
    // Lead byte classes: 0xC3 >> 5 == 6 gives 2 bytes, 0xE2 >> 4 == 14 gives 3, 0xF0 >> 3 == 30
    // gives 4. A continuation byte such as 0x80 (shifts to 4, 8 and 16) and 0xFF (shifts to 31 at
    // >> 3) gets 0, so it fails as a lead.
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // A sequence that runs past the end fails too: a trailing 0xE2 0x82 announces 3 bytes but has
    // only 2 left.
    if (n == 0 || i + n > text.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

// Texts that have to survive the file unchanged, as values, value names and
// key names.
const std::vector<std::string> &AwkwardTexts() {
  // Built once on the first call and returned by reference, so the tests index it many times
  // without rebuilding it. The entries mix quotes and backslashes, an embedded NUL (kept because
  // the string is built with an explicit length of 10), malformed UTF-8, texts that look like the
  // file's own syntax (a section header, comment signs, the trailer line), and all 256 bytes.
  static const std::vector<std::string> texts = {
      "",
      "plain words",
      "quote \" inside",
      "\"\"",
      "trailing backslash \\",
      "\\\"",
      "line\nbreak\r\nand\ttab",
      std::string("nul\0inside", 10),
      "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",  // well-formed UTF-8
      "caf\xe9",                                    // a lone high byte (ANSI text)
      "\xc0\xaf overlong",
      "\xed\xa0\x80 surrogate",
      "cut \xe2\x82",
      "c1 \xc2\x85 control",
      "line separator \xe2\x80\xa8",
      "del \x7f",
      "%41 [x] ;# = str:\"y\"",
      "End of settings hive",
      "[\\Fake\\Section]",
      AllBytes(),
  };
  return texts;
}

// A fixture with a private temporary folder.
class HiveFolder : public ::testing::Test {
 protected:
  // mkdtemp rewrites the trailing XXXXXX in place and creates the folder with owner-only rights,
  // so it needs the writable buffer from data(). ASSERT_NE in SetUp stops the test when no folder
  // could be made.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "hive-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    // The pattern now holds the real folder name chosen by mkdtemp.
    dir_ = pattern;
  }
  // Some tests leave the folder at mode 0500, where nothing inside can be removed, so owner rights
  // are added back before remove_all. Both calls take an error_code, so cleanup never throws.
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(dir_, ignored);
  }
  // The place where the hive is expected to keep its file inside the fixture folder. Tests use it
  // to plant bytes or inspect the file directly.
  fs::path HiveFile() const { return dir_ / std::string(TSettingsHive::kFileName); }
  // Writes one fixed tree that holds each value kind: a string, integers including a negative one
  // in a nested key, binary bytes at both ends of the signed and unsigned ranges, and a key with
  // no values. Creating a full path also creates its missing parents, which later tests rely on
  // when they look up "\\Software\\Tarnwick".
  static void Fill(TSettingsHive &hive) {
    THiveNode *key = hive.CreateKey("\\Software\\Tarnwick\\Skimbolt");
    key->WriteString("Version", "2.1");
    key->WriteInteger("Language", 1);
    key->WriteBinary("MRU-D00", std::vector<std::uint8_t>{0x00, 0x7f, 0x80, 0xff});
    hive.CreateKey("\\Software\\Tarnwick\\Skimbolt\\Walking Options")->WriteInteger("AgentRetry", -3);
    hive.CreateKey("\\Software\\Tarnwick\\Common Settings\\Empty");
  }

  // Unique folder per test, set in SetUp and removed with everything under it in TearDown.
  fs::path dir_;
};

}  // namespace

// ---- paths, names and the key tree ----

TEST(HivePath, SplitsOnBackslashesIgnoringEmptySegments) {
  struct Case {
    const char *path;
    Names segments;
  };
  // Leading, trailing and doubled backslashes produce no empty segments, so the empty path and an
  // all-backslash path both give the root (no segments). Spaces inside a segment are kept as
  // written.
  const Case cases[] = {
      {"", {}},
      {"\\", {}},
      {"\\\\\\", {}},
      {"Software", {"Software"}},
      {"\\Software\\Tarnwick", {"Software", "Tarnwick"}},
      {"Software\\\\Tarnwick\\", {"Software", "Tarnwick"}},
      {"\\Walking Options\\RE", {"Walking Options", "RE"}},
  };
  for (const auto &c : cases) EXPECT_EQ(SplitHivePath(c.path), c.segments) << c.path;
}

TEST(HiveNodeTest, NamesIgnoreCaseAndKeepTheFirstSpelling) {
  THiveNode key("k");
  key.WriteInteger("AgentRetry", 3);
  key.WriteString("Other", "x");
  // Another spelling of an existing name updates that entry in place, so it keeps its first
  // spelling "AgentRetry" and its first position in the list.
  key.WriteInteger("AGENTRETRY", 5);  // same value, new contents
  EXPECT_EQ(key.ValueNames(), (Names{"AgentRetry", "Other"}));
  EXPECT_EQ(key.ReadInteger("agentretry"), 5);
  EXPECT_TRUE(key.ValueExists("aGeNtReTrY"));
  // Folding is ASCII only: bytes above 0x7F are compared as they are.
  key.WriteString("\xc9t\xe9", "a");
  EXPECT_FALSE(key.ValueExists("\xe9t\xe9"));

  THiveNode *sub = key.CreateSubKey("Walking Options");
  EXPECT_EQ(key.CreateSubKey("WALKING options"), sub);
  EXPECT_EQ(key.FindSubKey("walking OPTIONS"), sub);
  EXPECT_EQ(key.SubKeyNames(), (Names{"Walking Options"}));
  // An empty name and a name holding a backslash are refused with nullptr: a backslash would split
  // into two segments whenever the key is reached by path.
  EXPECT_EQ(key.CreateSubKey(""), nullptr);
  EXPECT_EQ(key.CreateSubKey("a\\b"), nullptr);
}

TEST(HiveNodeTest, ReadsReportMissingValuesAndOtherKinds) {
  THiveNode key("k");
  key.WriteString("s", "text");
  key.WriteInteger("i", 0);
  key.WriteBinary("b", std::vector<std::uint8_t>{});
  EXPECT_EQ(key.ValueKind("s"), THiveValueKind::String);
  EXPECT_EQ(key.ValueKind("i"), THiveValueKind::Integer);
  EXPECT_EQ(key.ValueKind("b"), THiveValueKind::Binary);
  EXPECT_EQ(key.ValueKind("none"), std::nullopt);

  // A read of the wrong kind gives nullopt just as a missing name does; no value is converted
  // between kinds.
  EXPECT_EQ(key.ReadInteger("s"), std::nullopt);
  EXPECT_EQ(key.ReadBinary("s"), std::nullopt);
  EXPECT_EQ(key.ReadString("i"), std::nullopt);
  EXPECT_EQ(key.ReadString("b"), std::nullopt);
  EXPECT_EQ(key.ReadString("none"), std::nullopt);
  EXPECT_EQ(key.ReadInteger("none"), std::nullopt);
  // Present but empty is not missing.
  ASSERT_TRUE(key.ReadBinary("b").has_value());
  EXPECT_TRUE(key.ReadBinary("b")->empty());

  // Writing another kind over a value changes its kind in place.
  key.WriteString("i", "now text");
  EXPECT_EQ(key.ReadString("i"), "now text");
  EXPECT_EQ(key.ReadInteger("i"), std::nullopt);
  // The kind changed, yet "i" keeps its second place in the order.
  EXPECT_EQ(key.ValueNames(), (Names{"s", "i", "b"}));
}

TEST(HiveNodeTest, EnumerationKeepsInsertionOrderThroughDeletions) {
  THiveNode key("k");
  for (const char *name : {"RE003", "RE001", "re002", "Zeta", "alpha"}) key.WriteString(name, name);
  for (const char *name : {"Web", "Font", "Audio", "bitmap"}) key.CreateSubKey(name);
  EXPECT_EQ(key.ValueNames(), (Names{"RE003", "RE001", "re002", "Zeta", "alpha"}));
  EXPECT_EQ(key.SubKeyNames(), (Names{"Web", "Font", "Audio", "bitmap"}));

  // Deletion finds the name in any case; the second call finds nothing left and returns false.
  EXPECT_TRUE(key.DeleteValue("re001"));
  EXPECT_FALSE(key.DeleteValue("re001"));
  EXPECT_TRUE(key.DeleteSubKey("FONT"));
  // Every remaining name still reaches its own value after the shift.
  for (const char *name : {"RE003", "re002", "Zeta", "alpha"}) EXPECT_EQ(key.ReadString(name), name) << name;
  for (const char *name : {"Web", "Audio", "bitmap"}) {
    ASSERT_NE(key.FindSubKey(name), nullptr) << name;
    EXPECT_EQ(key.FindSubKey(name)->Name(), name);
  }
  // A name written again after its deletion goes to the end, with its new spelling.
  key.WriteString("RE001", "back");
  // The key is created again under the new lowercase spelling, which is what SubKeyNames reports
  // at the end of the list.
  key.CreateSubKey("font");
  EXPECT_EQ(key.ValueNames(), (Names{"RE003", "re002", "Zeta", "alpha", "RE001"}));
  EXPECT_EQ(key.SubKeyNames(), (Names{"Web", "Audio", "bitmap", "font"}));
}

TEST(SettingsHiveTree, DeleteKeyRemovesTheWholeSubtreeOnly) {
  // No Load or Save is called here, so the tree lives only in memory and the folder is never read.
  TSettingsHive hive("/nonexistent-unused");
  hive.CreateKey("\\Software\\Tarnwick\\Skimbolt\\MRU")->WriteString("MRU-F00", "a.vorx");
  hive.CreateKey("\\Software\\Tarnwick\\Skimbolt\\Walking Options\\InclusionList\\RE")->WriteString("RE001", "x");
  hive.CreateKey("\\Software\\Tarnwick\\Common Settings")->WriteInteger("n", 1);
  hive.FindKey("\\Software\\Tarnwick\\Skimbolt")->WriteInteger("Language", 0);

  // The path has no leading backslash and another letter case, yet still reaches the key. Its
  // whole subtree goes, down to InclusionList\RE, while the sibling Common Settings and the parent
  // Tarnwick stay.
  EXPECT_TRUE(hive.DeleteKey("software\\TARNWICK\\skimbolt"));
  EXPECT_FALSE(hive.KeyExists("\\Software\\Tarnwick\\Skimbolt"));
  EXPECT_FALSE(hive.KeyExists("\\Software\\Tarnwick\\Skimbolt\\Walking Options\\InclusionList\\RE"));
  ASSERT_TRUE(hive.KeyExists("\\Software\\Tarnwick\\Common Settings"));
  EXPECT_EQ(hive.FindKey("\\Software\\Tarnwick\\Common Settings")->ReadInteger("n"), 1);
  EXPECT_EQ(hive.FindKey("\\Software\\Tarnwick")->SubKeyNames(), (Names{"Common Settings"}));

  // Created again, the key is empty.
  THiveNode *again = hive.CreateKey("\\Software\\Tarnwick\\Skimbolt");
  EXPECT_TRUE(again->ValueNames().empty());
  EXPECT_TRUE(again->SubKeyNames().empty());

  EXPECT_FALSE(hive.DeleteKey("\\Software\\Nothing"));
  // Deleting the root is refused and leaves its children in place.
  EXPECT_FALSE(hive.DeleteKey("\\"));  // the root is not deleted
  EXPECT_TRUE(hive.KeyExists("\\Software"));
}

// The depth limit is checked at both edges: exactly kHiveMaxDepth segments are accepted and one
// more is refused.
TEST(SettingsHiveTree, RefusesPathsDeeperThanTheLimit) {
  TSettingsHive hive("/nonexistent-unused");
  std::string deepest, tooDeep;
  for (std::size_t i = 0; i < kHiveMaxDepth; ++i) deepest += "\\k";
  tooDeep = deepest + "\\k";
  EXPECT_NE(hive.CreateKey(deepest), nullptr);
  EXPECT_EQ(hive.CreateKey(tooDeep), nullptr);
}

// ---- the registry-style accessor ----

TEST(HiveKeyTest, OpensCreatesAndPortsRegistryAccess) {
  TSettingsHive hive("/nonexistent-unused");
  // The accessor holds at most one current key in the hive. Every value call acts on that key and
  // fails (false, nullopt or an empty list) while none is open.
  THiveKey reg(hive);
  EXPECT_FALSE(reg.WriteString("x", "y"));  // nothing opened yet
  // Opening without the create flag never creates anything, even the parents of the missing path.
  EXPECT_FALSE(reg.OpenKey("\\Software\\Tarnwick", false));
  EXPECT_FALSE(hive.KeyExists("\\Software"));

  // With the create flag, missing keys are built. The path is normalised: a leading backslash is
  // added and the trailing one dropped, as CurrentPath shows.
  ASSERT_TRUE(reg.OpenKey("Software\\Tarnwick\\Skimbolt\\", true));
  EXPECT_EQ(reg.CurrentPath(), "\\Software\\Tarnwick\\Skimbolt");
  EXPECT_TRUE(reg.WriteString("FavoriteDir", "/home/u/"));
  EXPECT_TRUE(reg.WriteInteger("ProxyPort", 8080));
  EXPECT_TRUE(reg.WriteBool("AutoOpenSession", true));
  EXPECT_TRUE(reg.WriteBinary("Blob", std::vector<std::uint8_t>{1, 2}));
  EXPECT_EQ(reg.GetValueNames(), (Names{"FavoriteDir", "ProxyPort", "AutoOpenSession", "Blob"}));
  // A bool is stored as an integer value, and ReadBool on a string value gives nullopt rather than
  // a guess.
  EXPECT_EQ(reg.GetDataType("autoopensession"), THiveValueKind::Integer);
  EXPECT_EQ(reg.ReadBool("AutoOpenSession"), true);
  EXPECT_EQ(reg.ReadBool("FavoriteDir"), std::nullopt);
  EXPECT_EQ(reg.ReadInteger("PROXYPORT"), 8080);
  EXPECT_TRUE(reg.DeleteValue("ProxyPort"));
  EXPECT_FALSE(reg.ValueExists("ProxyPort"));

  // Opening with another spelling reaches the same key and reports the stored spelling.
  ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\tarnwick\\skimbolt", false));
  EXPECT_EQ(reg.CurrentPath(), "\\Software\\Tarnwick\\Skimbolt");
  EXPECT_EQ(reg.ReadString("favoritedir"), "/home/u/");

  // CreateKey takes an absolute path and leaves the current key where it was, so GetKeyNames lists
  // the two new children of Skimbolt in creation order.
  EXPECT_TRUE(reg.CreateKey("\\Software\\Tarnwick\\Skimbolt\\MRU"));
  EXPECT_TRUE(reg.CreateKey("\\Software\\Tarnwick\\Skimbolt\\MRH"));
  EXPECT_EQ(reg.GetKeyNames(), (Names{"MRU", "MRH"}));

  // A failed open leaves no current key: a following write cannot land in the old one.
  EXPECT_FALSE(reg.OpenKey("\\Software\\Missing", false));
  EXPECT_FALSE(reg.HasCurrentKey());
  EXPECT_FALSE(reg.WriteString("Stray", "x"));
  EXPECT_FALSE(hive.FindKey("\\Software\\Tarnwick\\Skimbolt")->ValueExists("Stray"));

  // The root can be opened, and its path is the single backslash.
  ASSERT_TRUE(reg.OpenKey("\\", false));
  EXPECT_EQ(reg.CurrentPath(), "\\");
  EXPECT_EQ(reg.GetKeyNames(), (Names{"Software"}));
}

TEST(HiveKeyTest, ADeletedKeyStaysClosedEvenWhenRecreated) {
  TSettingsHive hive("/nonexistent-unused");
  THiveKey reg(hive), other(hive);
  ASSERT_TRUE(reg.OpenKey("\\Software\\Tarnwick\\Skimbolt\\MRH", true));
  ASSERT_TRUE(reg.WriteString("URL000", "http://a/"));

  // A second accessor on the same hive deletes a parent of reg's open key; reg notices without
  // being called.
  EXPECT_TRUE(other.DeleteKey("\\Software\\Tarnwick\\Skimbolt"));  // a parent of the open key
  EXPECT_FALSE(reg.HasCurrentKey());
  EXPECT_EQ(reg.ReadString("URL000"), std::nullopt);
  EXPECT_TRUE(reg.GetValueNames().empty());

  // The key recreated at the same path is a new node: reg stays closed, its write fails, and it
  // reports an empty path.
  ASSERT_TRUE(other.CreateKey("\\Software\\Tarnwick\\Skimbolt\\MRH"));
  EXPECT_FALSE(reg.WriteString("URL000", "http://b/"));
  EXPECT_FALSE(hive.FindKey("\\Software\\Tarnwick\\Skimbolt\\MRH")->ValueExists("URL000"));
  EXPECT_EQ(reg.CurrentPath(), "");
}

// ---- text form ----

TEST(HiveText, RoundTripsEveryKindAndAwkwardText) {
  THiveNode root("");
  root.WriteString("root value", "at the top");
  THiveNode *values = root.CreateSubKey("Values");
  int n = 0;
  for (const auto &text : AwkwardTexts()) {
    const std::string index = std::to_string(n++);
    values->WriteString("s" + index, text);
    // The "#" and index suffix keeps every value name non-empty and unique; the empty text, for
    // one, becomes "#0".
    values->WriteString(text + "#" + index, "named");  // awkward value names
    std::string keyName = text;                          // awkward key names (no backslash)
    // Key names cannot hold a backslash, so it is dropped here; the "k" and index prefix then
    // keeps even the empty text a valid, unique key name.
    std::erase(keyName, '\\');
    root.CreateSubKey("k" + index + keyName)->WriteInteger("i", n);
  }
  // Zero, sign changes, byte and word edges, and both ends of the 32-bit range.
  const std::int32_t integers[] = {0, 1, -1, 255, 65535, INT32_MAX, INT32_MIN};
  for (std::int32_t i : integers) values->WriteInteger("int" + std::to_string(i), i);
  const std::string all = AllBytes();
  values->WriteBinary("bin all", std::vector<std::uint8_t>(all.begin(), all.end()));
  values->WriteBinary("bin empty", std::vector<std::uint8_t>{});

  const std::string text = WriteHiveText(root);
  // Readable: UTF-8, and no control byte other than the line ends.
  EXPECT_TRUE(IsValidUtf8(text));
  // Tab, CR and NUL all occur in the values, so the writer must escape every byte below 0x20
  // except the newline that ends each line. Malformed UTF-8 must be escaped as well for
  // IsValidUtf8 to pass.
  for (char c : text) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 && c != '\n') << int(c);

  THiveNode back("");
  ASSERT_TRUE(ParseHiveText(text, back).Ok());
  EXPECT_EQ(back.ReadString("root value"), "at the top");
  const THiveNode *backValues = back.FindSubKey("Values");
  ASSERT_NE(backValues, nullptr);
  EXPECT_EQ(backValues->ValueNames(), values->ValueNames());
  // Compares each value's kind first, then its contents through the variant alternative that kind
  // selects.
  for (const auto &value : values->Values()) {
    ASSERT_TRUE(backValues->ValueExists(value.Name)) << value.Name;
    EXPECT_EQ(backValues->ValueKind(value.Name), value.Kind()) << value.Name;
    switch (value.Kind()) {
      case THiveValueKind::String: EXPECT_EQ(backValues->ReadString(value.Name), std::get<std::string>(value.Data)); break;
      case THiveValueKind::Integer: EXPECT_EQ(backValues->ReadInteger(value.Name), std::get<std::int32_t>(value.Data)); break;
      case THiveValueKind::Binary: EXPECT_EQ(backValues->ReadBinary(value.Name), std::get<THiveBytes>(value.Data)); break;
    }
  }
  EXPECT_EQ(back.SubKeyNames(), root.SubKeyNames());
  // Written again, the text is the same bytes.
  EXPECT_EQ(WriteHiveText(back), text);
}

TEST(HiveText, ReportsDamageWithItsLine) {
  const std::string head = "Skimbolt settings hive, format 1\n";
  const std::string end = "End of settings hive\n";
  // The loop runs kHiveMaxDepth + 1 times, one segment more than CreateKey accepts.
  std::string tooDeep = "[";
  for (std::size_t i = 0; i <= kHiveMaxDepth; ++i) tooDeep += "\\k";
  tooDeep += "]\n";
  struct Case {
    std::string text;
    THiveParseError error;
    std::size_t line;
  };
  const Case cases[] = {
      {"", THiveParseError::BadHeader, 1},
      {"Skimbolt settings hive, format\n" + end, THiveParseError::BadHeader, 1},
      {"Skimbolt settings hive, format 0\n" + end, THiveParseError::BadHeader, 1},
      {"Skimbolt settings hive, format 1x\n" + end, THiveParseError::BadHeader, 1},
      {"Skimbolt settings hive, format 2\n" + end, THiveParseError::NewerFormat, 1},
      {"Skimbolt settings hive, format 99999999999999\n", THiveParseError::NewerFormat, 1},
      {"REGEDIT4\n[\\A]\n" + end, THiveParseError::BadHeader, 1},
      {head, THiveParseError::Truncated, 1},
      {head + "[\\A]\n\"x\"=int:1\n", THiveParseError::Truncated, 3},
      {head + "[\\A]\n\"x\"=str:\"cut", THiveParseError::BadLine, 3},
      {head + "\"x\"=int:1\n" + end, THiveParseError::BadLine, 2},
      {head + "[A]\n" + end, THiveParseError::BadLine, 2},
      {head + "[\\A\n" + end, THiveParseError::BadLine, 2},
      {head + "[\\A%zz]\n" + end, THiveParseError::BadLine, 2},
      {head + "[\\A%5cB]\n" + end, THiveParseError::BadLine, 2},
      {head + "[\\A]B]\n" + end, THiveParseError::BadLine, 2},
      {head + "[\\A]\n\"x\"=str:\"a\\qb\"\n" + end, THiveParseError::BadLine, 3},
      {head + "[\\A]\n\"x\"=str:\"a\\x4\"\n" + end, THiveParseError::BadLine, 3},
      {head + "[\\A]\n\"x\"=str:\"a\x01z\"\n" + end, THiveParseError::BadLine, 3},
      {head + "[\\A]\n\"x\"=str:\"a\" junk\n" + end, THiveParseError::BadLine, 3},
      {head + "[\\A]\n\"x\"str:\"a\"\n" + end, THiveParseError::BadLine, 3},
      {head + "[\\A]\nx=int:1\n" + end, THiveParseError::BadLine, 3},
      {head + "[\\A]\n\"x\"=int:2147483648\n" + end, THiveParseError::BadLine, 3},
      {head + "[\\A]\n\"x\"=int:-2147483649\n" + end, THiveParseError::BadLine, 3},
      {head + "[\\A]\n\"x\"=int:+1\n" + end, THiveParseError::BadLine, 3},
      {head + "[\\A]\n\"x\"=int:\n" + end, THiveParseError::BadLine, 3},
      {head + "[\\A]\n\"x\"=int:12 3\n" + end, THiveParseError::BadLine, 3},
      {head + "[\\A]\n\"x\"=bin:abc\n" + end, THiveParseError::BadLine, 3},
      {head + "[\\A]\n\"x\"=bin:zz\n" + end, THiveParseError::BadLine, 3},
      {head + "[\\A]\n\"x\"=dword:1\n" + end, THiveParseError::BadLine, 3},
      {head + "[\\A]\n" + std::string("\"x\"=int:1\0", 10) + "\n" + end, THiveParseError::BadLine, 3},
      {head + "[\\A]\n" + end + "\"late\"=int:1\n", THiveParseError::BadLine, 4},
      {head + end + end, THiveParseError::BadLine, 3},
      {head + tooDeep + end, THiveParseError::TooDeep, 2},
  };
  for (const auto &c : cases) {
    THiveNode root("");
    // The root holds a value before parsing; after any failure it must be empty, so a failed parse
    // leaves neither this old content nor half-read keys.
    root.WriteInteger("left over", 1);
    THiveParseResult result = ParseHiveText(c.text, root);
    EXPECT_EQ(result.Error, c.error) << c.text;
    EXPECT_EQ(result.Line, c.line) << c.text;
    EXPECT_TRUE(root.Values().empty() && root.SubKeyNames().empty()) << c.text;
  }
}

TEST(HiveText, AcceptsHandEditedForms) {
  // Accepted variants: a UTF-8 byte order mark, CRLF ends, # and ; comments, blank lines, spaces
  // around "=" and after a section, mixed-case hex digits, percent escapes in key names, \x
  // escapes in strings, and a blank line after the trailer.
  const std::string text =
      "\xEF\xBB\xBFSkimbolt settings hive, format 1\r\n"
      "# a comment\r\n"
      "; another\r\n"
      "\r\n"
      "[\\Software\\Tarnwick]  \r\n"
      "\"Count\" = int:-7\t\r\n"
      "\"Blob\"=bin:0A0b\r\n"
      "\"Name\"=str:\"first\"\r\n"
      "[\\software\\TARNWICK\\Sub%25Key%5b1%5D]\r\n"
      "[\\Software\\Tarnwick]\r\n"
      "\"NAME\"=str:\"second\\x41\\xC3\\xA9\"\r\n"
      "End of settings hive\r\n"
      "\r\n";
  THiveNode root("");
  THiveParseResult result = ParseHiveText(text, root);
  ASSERT_TRUE(result.Ok()) << result.Line;
  // Guards the chained lookup, so a missing Software key fails the assertion instead of
  // dereferencing null.
  const THiveNode *key = root.FindSubKey("Software") ? root.FindSubKey("Software")->FindSubKey("Tarnwick") : nullptr;
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->ValueNames(), (Names{"Count", "Blob", "Name"}));
  EXPECT_EQ(key->ReadInteger("count"), -7);
  EXPECT_EQ(key->ReadBinary("blob"), (THiveBytes{0x0a, 0x0b}));
  // The section written again in another case reaches the same key, and "NAME" overwrites "Name"
  // while keeping the first spelling.
  EXPECT_EQ(key->ReadString("name"), "secondA\xc3\xa9");
  EXPECT_EQ(key->SubKeyNames(), (Names{"Sub%Key[1]"}));
}

// ---- the file ----

TEST_F(HiveFolder, SavesAndLoadsBackEveryValue) {
  TSettingsHive hive(dir_.string());
  // A folder without a file is not an error: the hive just starts empty.
  EXPECT_EQ(hive.Load().Outcome, THiveOutcome::NoFile);
  Fill(hive);
  THiveNode *odd = hive.CreateKey("\\Odd");
  for (std::size_t i = 0; i < AwkwardTexts().size(); ++i) odd->WriteString("v" + std::to_string(i), AwkwardTexts()[i]);
  ASSERT_TRUE(hive.Save().Ok());

  // A trailing slash on the folder yields the same file path, as FilePath shows below.
  TSettingsHive again(dir_.string() + "/");
  THiveReport report = again.Load();
  ASSERT_EQ(report.Outcome, THiveOutcome::Loaded);
  EXPECT_EQ(report.Problem, THiveProblem::None);
  EXPECT_EQ(again.FilePath(), HiveFile().string());
  THiveKey reg(again);
  ASSERT_TRUE(reg.OpenKey("\\software\\tarnwick\\skimbolt", false));
  EXPECT_EQ(reg.ReadString("Version"), "2.1");
  EXPECT_EQ(reg.ReadInteger("Language"), 1);
  EXPECT_EQ(reg.ReadBinary("MRU-D00"), (THiveBytes{0x00, 0x7f, 0x80, 0xff}));
  EXPECT_EQ(reg.GetKeyNames(), (Names{"Walking Options"}));
  EXPECT_TRUE(again.KeyExists("\\Software\\Tarnwick\\Common Settings\\Empty"));  // empty keys survive
  for (std::size_t i = 0; i < AwkwardTexts().size(); ++i)
    EXPECT_EQ(again.FindKey("Odd")->ReadString("v" + std::to_string(i)), AwkwardTexts()[i]) << i;
  // Comparing the whole text form checks every key and value at once, beyond the ones read one by
  // one above.
  EXPECT_EQ(again.ToText(), hive.ToText());
}

TEST_F(HiveFolder, SameContentsSaveToTheSameBytes) {
  fs::create_directory(dir_ / "a");
  fs::create_directory(dir_ / "b");
  TSettingsHive first((dir_ / "a").string()), second((dir_ / "b").string());
  Fill(first);
  Fill(second);
  ASSERT_TRUE(first.Save().Ok());
  ASSERT_TRUE(second.Save().Ok());
  // Two hives filled the same way in separate folders must write identical bytes.
  const std::string bytes = ReadFileBytes(dir_ / "a" / std::string(TSettingsHive::kFileName));
  EXPECT_EQ(ReadFileBytes(dir_ / "b" / std::string(TSettingsHive::kFileName)), bytes);

  // Loaded and saved again, nothing moves.
  TSettingsHive reloaded((dir_ / "a").string());
  ASSERT_EQ(reloaded.Load().Outcome, THiveOutcome::Loaded);
  ASSERT_TRUE(reloaded.Save().Ok());
  EXPECT_EQ(ReadFileBytes(dir_ / "a" / std::string(TSettingsHive::kFileName)), bytes);

  // A real change does show.
  reloaded.FindKey("\\Software\\Tarnwick\\Skimbolt")->WriteInteger("Language", 0);
  ASSERT_TRUE(reloaded.Save().Ok());
  EXPECT_NE(ReadFileBytes(dir_ / "a" / std::string(TSettingsHive::kFileName)), bytes);
}

TEST_F(HiveFolder, FileIsPrivateAndMissingFoldersAreCreatedPrivate) {
  // umask(0) makes the modes checked below come from the code alone. The mask is restored before
  // the first ASSERT, which could otherwise return early with it still cleared.
  const mode_t previous = umask(0);  // the modes must not depend on the umask
  const fs::path nested = dir_ / "config" / "Tarnwick";
  TSettingsHive hive(nested.string());
  Fill(hive);
  THiveReport report = hive.Save();
  umask(previous);
  ASSERT_TRUE(report.Ok());
  struct stat info{};
  ASSERT_EQ(stat(hive.FilePath().c_str(), &info), 0);
  // Only the permission bits are compared; the file type bits are masked off.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  for (const fs::path &folder : {dir_ / "config", nested}) {
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
  }
  // Replacing a file that had looser rights makes it private too.
  chmod(hive.FilePath().c_str(), 0644);
  ASSERT_TRUE(hive.Save().Ok());
  ASSERT_EQ(stat(hive.FilePath().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(HiveFolder, DamagedFilesAreSetAsideAndTheHiveStartsEmpty) {
  TSettingsHive source((dir_ / "src").string());
  Fill(source);
  const std::string good = source.ToText();
  // A fixed seed gives the same noise on every run, so a failure can be reproduced.
  std::mt19937 random(12345);
  std::string noise(4096, '\0');
  for (char &c : noise) c = static_cast<char>(random() & 0xFF);
  struct Case {
    const char *what;
    std::string bytes;
    THiveProblem problem;
  };
  const Case cases[] = {
      {"empty", "", THiveProblem::Damaged},
      {"cut inside a line", good.substr(0, good.size() / 2), THiveProblem::Damaged},
      {"cut at a line end", good.substr(0, good.rfind('\n', good.size() - 2) + 1), THiveProblem::Damaged},
      {"garbage text", "this is not a settings file\nat all\n", THiveProblem::Damaged},
      {"binary noise", noise, THiveProblem::Damaged},
      {"wrong header", "Windows Registry Editor Version 5.00\n" + good.substr(good.find('\n') + 1), THiveProblem::Damaged},
      {"huge line", good.substr(0, good.find('\n') + 1) + std::string(8 << 20, 'x') + "\n", THiveProblem::Damaged},
      {"newer format", "Skimbolt settings hive, format 7\n" + good.substr(good.find('\n') + 1), THiveProblem::NewerFormat},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = dir_ / c.what;
    fs::create_directory(folder);
    WriteFileBytes(folder / std::string(TSettingsHive::kFileName), c.bytes);
    TSettingsHive hive(folder.string());
    THiveReport report = hive.Load();
    EXPECT_EQ(report.Outcome, THiveOutcome::SetAside);
    EXPECT_FALSE(report.Ok());
    EXPECT_EQ(report.Problem, c.problem);
    EXPECT_TRUE(hive.Root().SubKeyNames().empty());
    // The damaged bytes are kept, under the reported name, and the file itself is gone.
    EXPECT_EQ(fs::path(report.Path).parent_path(), folder);
    // The copy keeps the damaged bytes beside the file, under a name that starts with
    // "settings.hive.damaged-".
    EXPECT_EQ(fs::path(report.Path).filename().string().rfind("settings.hive.damaged-", 0), 0u) << report.Path;
    EXPECT_EQ(ReadFileBytes(report.Path), c.bytes);
    EXPECT_FALSE(fs::exists(hive.FilePath()));
    // The program goes on: the next save and load work.
    Fill(hive);
    ASSERT_TRUE(hive.Save().Ok());
    EXPECT_EQ(TSettingsHive(folder.string()).Load().Outcome, THiveOutcome::Loaded);
  }
}

TEST_F(HiveFolder, OversizedOrNonRegularFilesAreSetAside) {
  {
    std::ofstream create(HiveFile());
  }
  // truncate grows the empty file to one byte over the limit without writing any data, so the size
  // check is reached cheaply.
  ASSERT_EQ(truncate(HiveFile().c_str(), static_cast<off_t>(TSettingsHive::kMaxFileSize + 1)), 0);
  TSettingsHive hive(dir_.string());
  THiveReport report = hive.Load();
  EXPECT_EQ(report.Outcome, THiveOutcome::SetAside);
  EXPECT_EQ(report.Problem, THiveProblem::Damaged);
  EXPECT_EQ(fs::file_size(report.Path), TSettingsHive::kMaxFileSize + 1);

  // A folder standing where the file belongs is moved aside as well, which is why the reported
  // path is a directory.
  fs::create_directory(HiveFile());  // a folder where the file should be
  report = hive.Load();
  EXPECT_EQ(report.Outcome, THiveOutcome::SetAside);
  EXPECT_TRUE(fs::is_directory(report.Path));
  EXPECT_FALSE(fs::exists(HiveFile()));
}

TEST_F(HiveFolder, TwoDamagedFilesInARowKeepDistinctNames) {
  TSettingsHive hive(dir_.string());
  WriteFileBytes(HiveFile(), "first damage");
  THiveReport first = hive.Load();
  WriteFileBytes(HiveFile(), "second damage");
  THiveReport second = hive.Load();
  ASSERT_EQ(first.Outcome, THiveOutcome::SetAside);
  ASSERT_EQ(second.Outcome, THiveOutcome::SetAside);
  // Two damaged files set aside from one folder get distinct names, so the second never replaces
  // the first.
  EXPECT_NE(first.Path, second.Path);
  EXPECT_EQ(ReadFileBytes(first.Path), "first damage");
  EXPECT_EQ(ReadFileBytes(second.Path), "second damage");
}

TEST_F(HiveFolder, AFileThatCanBeNeitherReadNorSetAsideIsNeverOverwritten) {
  // The super-user ignores permission bits, so the setup below could not block reading or
  // renaming.
  if (geteuid() == 0) GTEST_SKIP() << "file permissions do not bind the super-user";
  WriteFileBytes(HiveFile(), "precious but unreadable");
  // Mode 0 blocks reading the file, and a 0500 folder blocks the rename that would set it aside.
  chmod(HiveFile().c_str(), 0);
  chmod(dir_.c_str(), 0500);  // no rename possible in the folder
  TSettingsHive hive(dir_.string());
  THiveReport report = hive.Load();
  EXPECT_EQ(report.Outcome, THiveOutcome::NotSetAside);
  EXPECT_EQ(report.Problem, THiveProblem::NotSetAside);
  EXPECT_EQ(report.Path, HiveFile().string());
  // With the folder writable again, Save still fails and reports NotSetAside, and the unread file
  // keeps its bytes.
  chmod(dir_.c_str(), 0700);  // even once the folder is writable again
  Fill(hive);
  report = hive.Save();
  EXPECT_EQ(report.Outcome, THiveOutcome::SaveFailed);
  EXPECT_EQ(report.Problem, THiveProblem::NotSetAside);
  // Read rights come back only so the test can check the bytes.
  chmod(HiveFile().c_str(), 0600);
  EXPECT_EQ(ReadFileBytes(HiveFile()), "precious but unreadable");
}

TEST_F(HiveFolder, AnInterruptedSaveKeepsThePreviousFileAndIsCleanedAtLoad) {
  TSettingsHive hive(dir_.string());
  Fill(hive);
  ASSERT_TRUE(hive.Save().Ok());
  const std::string before = ReadFileBytes(HiveFile());

  hive.FindKey("\\Software\\Tarnwick\\Skimbolt")->WriteString("Version", "changed");
  // A hook returning false stops the save after the temporary file is written and before it
  // replaces the real one.
  hive.SetBeforeCommitHook([] { return false; });  // "crash" between the write and the rename
  THiveReport report = hive.Save();
  EXPECT_EQ(report.Outcome, THiveOutcome::SaveFailed);
  EXPECT_EQ(report.Problem, THiveProblem::SaveFailed);
  EXPECT_EQ(report.Path, HiveFile().string());
  EXPECT_EQ(ReadFileBytes(HiveFile()), before);
  // Exactly one temporary file remains from the stopped save.
  ASSERT_EQ(FilesStartingWith(dir_, "settings.hive.tmp-").size(), 1u);

  // A leftover of another run, too.
  WriteFileBytes(dir_ / "settings.hive.tmp-older", "half written");
  TSettingsHive next(dir_.string());
  // Load removes every file named with the "settings.hive.tmp-" prefix, whichever run left it, and
  // reads the last committed file.
  ASSERT_EQ(next.Load().Outcome, THiveOutcome::Loaded);
  EXPECT_EQ(next.FindKey("\\Software\\Tarnwick\\Skimbolt")->ReadString("Version"), "2.1");
  EXPECT_TRUE(FilesStartingWith(dir_, "settings.hive.tmp-").empty());
  // Unrelated files of the folder are left alone.
  WriteFileBytes(dir_ / "settings.hive.bak", "mine");
  WriteFileBytes(dir_ / "other.tmp-1", "mine");
  next.Load();
  EXPECT_TRUE(fs::exists(dir_ / "settings.hive.bak"));
  EXPECT_TRUE(fs::exists(dir_ / "other.tmp-1"));
}

TEST_F(HiveFolder, LeftoverTemporariesWithoutAFileGiveAnEmptyHive) {
  // A half-written temporary is never read as settings, even when no real file exists.
  WriteFileBytes(dir_ / "settings.hive.tmp-abc123", "Skimbolt settings hive, format 1\n[\\Half");
  TSettingsHive hive(dir_.string());
  THiveReport report = hive.Load();
  EXPECT_EQ(report.Outcome, THiveOutcome::NoFile);
  EXPECT_EQ(report.Problem, THiveProblem::None);
  EXPECT_TRUE(hive.Root().SubKeyNames().empty());
  EXPECT_TRUE(FilesStartingWith(dir_, "settings.hive.tmp-").empty());
}

TEST_F(HiveFolder, ASaveThatCannotCreateItsFolderReportsIt) {
  // A plain file in the path makes creating the folder under it fail.
  WriteFileBytes(dir_ / "plain-file", "x");
  const fs::path folder = dir_ / "plain-file" / "Tarnwick";
  TSettingsHive hive(folder.string());
  Fill(hive);
  THiveReport report = hive.Save();
  EXPECT_EQ(report.Outcome, THiveOutcome::SaveFailed);
  EXPECT_EQ(report.Problem, THiveProblem::FolderFailed);
  EXPECT_EQ(report.Path, folder.string());
  // SystemError carries the nonzero system code of that failure.
  EXPECT_NE(report.SystemError, 0);
}

TEST_F(HiveFolder, LoadingAgainInvalidatesOpenKeys) {
  TSettingsHive hive(dir_.string());
  Fill(hive);
  ASSERT_TRUE(hive.Save().Ok());
  THiveKey reg(hive);
  ASSERT_TRUE(reg.OpenKey("\\Software\\Tarnwick\\Skimbolt", false));
  // Load replaces the tree, so the open key is closed even though its path exists again after the
  // reload.
  ASSERT_EQ(hive.Load().Outcome, THiveOutcome::Loaded);
  EXPECT_FALSE(reg.HasCurrentKey());
  ASSERT_TRUE(reg.OpenKey("\\Software\\Tarnwick\\Skimbolt", false));
  EXPECT_EQ(reg.ReadString("Version"), "2.1");
}

TEST_F(HiveFolder, HivesOnSeparateFoldersWorkSideBySide) {
  constexpr int kHives = 4;
  // Each thread writes only its own slot, so no lock is needed; the slots are read after every
  // join.
  std::vector<std::string> failures(kHives);
  std::vector<std::thread> threads;
  for (int t = 0; t < kHives; ++t) {
    threads.emplace_back([&, t] {
      const fs::path folder = dir_ / ("hive" + std::to_string(t));
      // Each round loads the previous round's file, adds one URL and rewrites Owner, so the values
      // pile up across rounds.
      for (int round = 0; round < 25; ++round) {
        TSettingsHive hive(folder.string());
        hive.Load();
        THiveKey reg(hive);
        reg.OpenKey("\\Software\\Tarnwick\\Skimbolt\\MRH", true);
        reg.WriteString("URL" + std::to_string(round), "http://site" + std::to_string(t) + "/");
        reg.WriteInteger("Owner", t);
        if (!hive.Save().Ok()) failures[t] += "save failed; ";
      }
      TSettingsHive check(folder.string());
      if (check.Load().Outcome != THiveOutcome::Loaded) failures[t] += "not loaded; ";
      THiveKey reg(check);
      reg.OpenKey("\\Software\\Tarnwick\\Skimbolt\\MRH", false);
      if (reg.ReadInteger("Owner") != t) failures[t] += "wrong owner; ";
      // 26 names: the 25 URLs plus Owner.
      if (reg.GetValueNames().size() != 26) failures[t] += "wrong value count; ";
      for (int round = 0; round < 25; ++round)
        if (reg.ReadString("URL" + std::to_string(round)) != "http://site" + std::to_string(t) + "/")
          failures[t] += "lost URL" + std::to_string(round) + "; ";
    });
  }
  for (auto &thread : threads) thread.join();
  for (int t = 0; t < kHives; ++t) EXPECT_EQ(failures[t], "") << "hive " << t;
}

TEST(SettingsHiveLocation, FollowsXdgConfigHomeThenHome) {
  const char *savedXdg = std::getenv("XDG_CONFIG_HOME");
  const char *savedHome = std::getenv("HOME");
  // The values are copied because setenv may invalidate the pointers getenv returned.
  const std::string xdg = savedXdg ? savedXdg : "", home = savedHome ? savedHome : "";
  struct Case {
    const char *xdg;  // nullptr: unset
    const char *expected;
  };
  const Case cases[] = {
      {"/x/conf", "/x/conf/Tarnwick"},
      {nullptr, "/h/me/.config/Tarnwick"},
      {"", "/h/me/.config/Tarnwick"},
      {"relative/conf", "/h/me/.config/Tarnwick"},  // not absolute: ignored
  };
  setenv("HOME", "/h/me", 1);
  for (const auto &c : cases) {
    if (c.xdg)
      setenv("XDG_CONFIG_HOME", c.xdg, 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(TSettingsHive::DefaultFolder(), c.expected) << (c.xdg ? c.xdg : "(unset)");
    // The default constructor places the file in DefaultFolder under the name settings.hive.
    EXPECT_EQ(TSettingsHive().FilePath(), std::string(c.expected) + "/settings.hive");
  }
  // The environment is restored, unsetting any variable that was unset at the start.
  if (savedXdg) setenv("XDG_CONFIG_HOME", xdg.c_str(), 1); else unsetenv("XDG_CONFIG_HOME");
  if (savedHome) setenv("HOME", home.c_str(), 1); else unsetenv("HOME");
}
