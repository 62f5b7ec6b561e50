// The file-type catalogue: category table, built-in lists, storage in the
// settings hive and the duplicate test of its lists.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "analysis/filetypes/BuiltinExtensions.h"
#include "analysis/filetypes/ExtensionCategories.h"
#include "analysis/filetypes/ExtensionList.h"
#include "analysis/filetypes/ExtensionManager.h"
#include "catalog/MessageCatalog.h"
#include "platform/EmbeddedData.h"
#include "platform/SettingsHive.h"

namespace skimbolt {
namespace {

// Base settings path of the catalogue: the manager keeps one subkey per category under it, and
// every test passes it to TExtensionManager::Create.
constexpr const char *kBase = "\\Software\\Tarnwick\\Common Settings\\ExtensionManager";

using testing::ScratchFolder;

// Joins a subkey such as "\\Video" onto the base path, giving the full key that a category list is
// stored under.
std::string KeyOf(std::string_view subKey) { return std::string(kBase) + std::string(subKey); }

// Reads the string values of a key in the order the node lists them. A missing key gives an empty
// vector. Values that ReadString does not return as text are left out, so a key holding only
// integers or bytes also reads as empty.
std::vector<std::string> StoredValues(const TSettingsHive &hive, const std::string &key) {
  std::vector<std::string> values;
  const THiveNode *node = hive.FindKey(key);
  if (node == nullptr) return values;
  for (const auto &value : node->Values()) {
    if (auto text = node->ReadString(value.Name)) values.push_back(*text);
  }
  return values;
}

// The catalogue as the dialogs and the hive layout know it.
struct CategoryRow {
  // Code is the short name FindCategory takes, SubKey the key name under the base path, and TextId
  // the catalogue entry that is shown for the category.
  const char *Code;
  const char *SubKey;
  int TextId;
};
// Row order is the order the manager must report categories in: row i is compared with category i
// here, and with choice i + 2 in the file-type choices.
const CategoryRow kExpectedCategories[] = {
    {"web", "Web", 2260},        {"font", "Font", 2245},         {"bitmap", "Bitmap", 2237},
    {"audio", "Audio", 2238},    {"video", "Video", 2239},       {"vector", "Vector", 2256},
    {"cad", "CAD", 2253},        {"db", "DB", 2257},             {"comp", "Compressed", 2250},
    {"enc", "Encoded", 2252},    {"exe", "Executable", 2249},    {"disk", "Disk", 2251},
    {"system", "System", 2247},  {"settings", "Settings", 2248}, {"plugin", "Plugin", 2246},
    {"backup", "Backup", 2254},  {"game", "Game", 2255},         {"doc", "Document", 2258},
    {"data", "Datas", 2259},     {"dev", "Dev", 2262},           {"emul", "Emul", 2261},
    {"bin", "Bin", 2263},
};

// Each test gets a fresh scratch folder with a hive rooted in it. The language is set to English
// before and after each test, so a test that switches to French cannot change the texts later
// tests expect.
class ExtensionManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { SetCurrentLanguage(kEnglish); }
  void TearDown() override { SetCurrentLanguage(kEnglish); }
  ScratchFolder folder_;
  // Members initialise in declaration order, so folder_ must stay above hive_, which is built from
  // folder_.Path().
  TSettingsHive hive_{folder_.Path()};
};

TEST_F(ExtensionManagerTest, CategoriesInCatalogueOrderWithKeysAndTexts) {
  auto manager = TExtensionManager::Create(hive_, kBase);
  ASSERT_EQ(manager->CategoryCount(), static_cast<int>(std::size(kExpectedCategories)));
  for (int i = 0; i < manager->CategoryCount(); ++i) {
    const CategoryRow &row = kExpectedCategories[i];
    SCOPED_TRACE(row.Code);
    EXPECT_EQ(manager->CategoryCode(i), row.Code);
    const TExtensionList *list = manager->Category(i);
    ASSERT_NE(list, nullptr);
    // The list key is the base path, a backslash and the row's subkey; for the "Web" row that is
    // the base followed by "\\Web".
    EXPECT_EQ(list->Key(), KeyOf(std::string("\\") + row.SubKey));
    EXPECT_EQ(list->DisplayTextId(), row.TextId);
    // The text must come from the catalogue for the current language, and must be a real entry
    // rather than the catalogue's missing-text marker.
    EXPECT_EQ(manager->CategoryText(i), GetCatalogText(row.TextId, kEnglish));
    EXPECT_NE(manager->CategoryText(i), kMissingCatalogText);
    EXPECT_EQ(manager->FindCategory(row.Code), list);
  }
  // Switching language after Create changes what CategoryText returns on the same manager, so the
  // text is looked up on each call rather than fixed at construction.
  SetCurrentLanguage(kFrench);
  EXPECT_EQ(manager->CategoryText(0), GetCatalogText(kExpectedCategories[0].TextId, kFrench));
  EXPECT_NE(manager->CategoryText(0), GetCatalogText(kExpectedCategories[0].TextId, kEnglish));
}

TEST_F(ExtensionManagerTest, IndexOutOfRange) {
  auto manager = TExtensionManager::Create(hive_, kBase);
  // Covers one before the first index, exactly one past the last, and far out. Each gives a "-"
  // text, an empty code and a null list instead of failing.
  for (int index : {-1, manager->CategoryCount(), 1000}) {
    EXPECT_EQ(manager->CategoryText(index), "-") << index;
    EXPECT_EQ(manager->CategoryCode(index), "") << index;
    EXPECT_EQ(manager->Category(index), nullptr) << index;
  }
  EXPECT_EQ(manager->FindCategory("nope"), nullptr);
  // Lookup by code ignores case: "WEB" finds the first category, whose code is "web".
  EXPECT_EQ(manager->FindCategory("WEB"), manager->Category(0));
}

TEST_F(ExtensionManagerTest, FileTypeChoicesOpenWithTheTwoFixedItems) {
  auto manager = TExtensionManager::Create(hive_, kBase);
  // The choices hold two fixed items first ("dir", then "unknown", each with its own catalogue
  // text). Every category follows in catalogue order, with the same code and text id the manager
  // reports.
  const auto choices = manager->FileTypeChoices();
  ASSERT_EQ(choices.size(), std::size(kExpectedCategories) + 2);
  EXPECT_EQ(choices[0].Code, "dir");
  EXPECT_EQ(choices[0].Text(), GetCatalogText(2236));
  EXPECT_EQ(choices[1].Code, "unknown");
  EXPECT_EQ(choices[1].Text(), GetCatalogText(2235));
  for (std::size_t i = 0; i < std::size(kExpectedCategories); ++i) {
    EXPECT_EQ(choices[i + 2].Code, kExpectedCategories[i].Code);
    EXPECT_EQ(choices[i + 2].TextId, kExpectedCategories[i].TextId);
  }
}

// ---- built-in lists ---------------------------------------------------------

TEST(BuiltinExtensionsTest, DataFileHasEveryCategoryWellFormedAndFreeOfDuplicates) {
  // Entries are counted in the raw text, apart from the parser, so a line the parser drops or
  // invents shows up as a mismatch with the parsed total at the end.
  std::size_t fileEntries = 0;
  std::set<std::string> sections;
  std::string_view text = data::Find(kBuiltinExtensionsPath);
  ASSERT_FALSE(text.empty());
  // Count entry lines of the raw file independently of the parser.
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // A header is a line longer than two characters that opens with '['. Its name is everything
    // between the first and the last character, so "[web]" gives "web".
    if (line.size() > 2 && line.front() == '[') sections.insert(std::string(line.substr(1, line.size() - 2)));
    // An entry line is recognised only by a '/' as its second character, as in "1/bmp".
    if (line.size() >= 3 && line[1] == '/') ++fileEntries;
    start = end + 1;
  }
  std::size_t total = 0;
  for (const auto &category : kExtensionCategories) {
    SCOPED_TRACE(std::string(category.Code));
    EXPECT_TRUE(sections.count(std::string(category.Code)));
    const auto &entries = BuiltinExtensions(category.Code);
    EXPECT_FALSE(entries.empty());
    // A throw-away list per category runs every built-in entry through Add, so an entry the
    // duplicate test would drop fails here instead of being lost silently.
    TExtensionList list("\\x", category.Code, 0);
    for (const std::string &entry : entries) {
      ASSERT_GE(entry.size(), 3u) << entry;
      // Every entry must have a flag of '0' or '1', then a slash, then at least one character,
      // with no dot, slash, backslash, blank or capital letter after the slash.
      EXPECT_TRUE(entry[0] == '0' || entry[0] == '1') << entry;
      EXPECT_EQ(entry[1], '/') << entry;
      EXPECT_EQ(entry.find_first_of("./\\ ABCDEFGHIJKLMNOPQRSTUVWXYZ", 2), std::string::npos) << entry;
      EXPECT_TRUE(list.Add(entry)) << "dropped by the duplicate test: " << entry;
    }
    total += entries.size();
  }
  // Every category must have its own section in the file and no other section may exist; together
  // with the entry count, this leaves no entry outside a known category.
  EXPECT_EQ(sections.size(), kExtensionCategories.size());
  EXPECT_EQ(total, fileEntries);
}

TEST(BuiltinExtensionsTest, TellingRows) {
  struct Row {
    const char *Code;
    std::vector<std::string> Begins;
    std::vector<std::string> Holds;
  };
  // Begins must be the list's first entries, in that order; Holds may appear anywhere. "1/exe" is
  // expected in five categories, so duplicates are only tested within a single list.
  const Row rows[] = {
      {"web", {"1/adr", "1/ap", "1/aro", "1/asa", "1/ascx"}, {"1/html", "1/htm", "1/php", "1/asp"}},
      {"bitmap", {"1/bmp"}, {"1/jpg"}},
      {"audio", {}, {"1/mp3", "0/temp", "0/txt", "0/vb"}},
      {"video", {"0/bin"}, {}},
      {"font", {}, {"0/chm"}},
      {"exe", {}, {"1/exe"}},
      {"comp", {}, {"1/exe"}},
      {"game", {}, {"1/exe"}},
      {"dev", {}, {"1/exe"}},
      {"bin", {}, {"1/exe"}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.Code);
    const auto &entries = BuiltinExtensions(row.Code);
    ASSERT_GE(entries.size(), row.Begins.size());
    EXPECT_TRUE(std::equal(row.Begins.begin(), row.Begins.end(), entries.begin()));
    for (const std::string &entry : row.Holds) {
      EXPECT_NE(std::find(entries.begin(), entries.end(), entry), entries.end()) << entry;
    }
  }
  // The five "0" entries named above are the only ones.
  std::size_t zeroFlags = 0;
  for (const auto &category : kExtensionCategories) {
    for (const std::string &entry : BuiltinExtensions(category.Code)) zeroFlags += entry[0] == '0';
  }
  EXPECT_EQ(zeroFlags, 5u);
}

TEST(BuiltinExtensionsTest, ParserSections) {
  // Lines before the first header are ignored and "#" lines are skipped. CR LF endings and blank
  // lines are accepted, and trailing blanks are trimmed ("1/y  " gives "1/y"). A repeated "[a]"
  // appends to the earlier section rather than starting a new one.
  const auto lists = ParseBuiltinExtensions(
      "1/ignored\n# comment\n[a]\r\n1/x\r\n\n1/y  \n[b]\n0/z\n[a]\n1/w");
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(lists.at("a"), (std::vector<std::string>{"1/x", "1/y", "1/w"}));
  EXPECT_EQ(lists.at("b"), (std::vector<std::string>{"0/z"}));
  EXPECT_TRUE(BuiltinExtensions("no-such-code").empty());
}

// ---- storage ----------------------------------------------------------------

TEST_F(ExtensionManagerTest, FirstStartWritesEveryCategoryWithItsBuiltinList) {
  // With an empty hive, no category finds its key, so every one is built from its built-ins and
  // written back.
  auto manager = TExtensionManager::Create(hive_, kBase);
  EXPECT_EQ(manager->BuiltCategoryCount(), manager->CategoryCount());
  const THiveNode *base = hive_.FindKey(kBase);
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base->SubKeyCount(), kExtensionCategories.size());
  for (int i = 0; i < manager->CategoryCount(); ++i) {
    const TExtensionList &list = *manager->Category(i);
    SCOPED_TRACE(list.Name());
    const auto &builtin = BuiltinExtensions(list.Name());
    EXPECT_EQ(list.Entries(), builtin);
    EXPECT_EQ(StoredValues(hive_, list.Key()), builtin);
    const THiveNode *key = hive_.FindKey(list.Key());
    ASSERT_NE(key, nullptr);
    ASSERT_EQ(key->Values().size(), builtin.size());
    // Value names are one-based with four digits: the first is "0001" and the last is
    // ValueName(size - 1), so ValueName takes a zero-based index.
    EXPECT_EQ(key->Values().front().Name, "0001");
    EXPECT_EQ(key->Values().back().Name, TExtensionList::ValueName(builtin.size() - 1));
  }
}

TEST_F(ExtensionManagerTest, SecondStartReadsBackWhatTheFirstSaved) {
  auto first = TExtensionManager::Create(hive_, kBase);
  // The hive is saved and loaded into a second hive. The second Create then finds every key and
  // builds none, which shows the lists survive a round trip on disk.
  ASSERT_TRUE(hive_.Save().Ok());
  TSettingsHive again(folder_.Path());
  ASSERT_EQ(again.Load().Outcome, THiveOutcome::Loaded);
  auto second = TExtensionManager::Create(again, kBase);
  EXPECT_EQ(second->BuiltCategoryCount(), 0);
  for (int i = 0; i < first->CategoryCount(); ++i) {
    EXPECT_EQ(second->Category(i)->Entries(), first->Category(i)->Entries()) << first->CategoryCode(i);
  }
  // Identical text before and after shows the second Create read the keys without rewriting any of
  // them.
  EXPECT_EQ(again.ToText(), hive_.ToText());  // loading wrote nothing new
}

TEST_F(ExtensionManagerTest, DeletedCategoryGetsItsBuiltinsBackOthersKeepWhatIsStored) {
  // After the Audio key is deleted, the next Create rebuilds only that category (built count 1)
  // and writes its built-ins back. The Video key, rewritten by hand, is read exactly as it now
  // stands.
  TExtensionManager::Create(hive_, kBase);
  ASSERT_TRUE(hive_.DeleteKey(KeyOf("\\Audio")));
  THiveNode *video = hive_.FindKey(KeyOf("\\Video"));
  ASSERT_NE(video, nullptr);
  video->Clear();
  video->WriteString("0001", "1/MyOwn");
  video->WriteString("0002", "1/mkv");

  auto manager = TExtensionManager::Create(hive_, kBase);
  EXPECT_EQ(manager->BuiltCategoryCount(), 1);
  EXPECT_EQ(manager->FindCategory("audio")->Entries(), BuiltinExtensions("audio"));
  EXPECT_EQ(StoredValues(hive_, KeyOf("\\Audio")), BuiltinExtensions("audio"));
  // Read as stored: not replaced, not completed, not lower-cased.
  EXPECT_EQ(manager->FindCategory("video")->Entries(), (std::vector<std::string>{"1/MyOwn", "1/mkv"}));
}

TEST_F(ExtensionManagerTest, EmptyStoredCategoryStaysEmpty) {
  // A key that exists with no values counts as stored: the category stays empty and is not
  // rebuilt, so the built count is one less than the number of categories.
  ASSERT_NE(hive_.CreateKey(KeyOf("\\Font")), nullptr);
  auto manager = TExtensionManager::Create(hive_, kBase);
  EXPECT_EQ(manager->BuiltCategoryCount(), manager->CategoryCount() - 1);
  EXPECT_TRUE(manager->FindCategory("font")->Entries().empty());
}

// Reading a stored key: values in name order up to the first missing name.
TEST_F(ExtensionManagerTest, ReadStopsAtTheFirstMissingName) {
  struct Case {
    const char *Label;
    std::vector<std::pair<std::string, std::string>> Values;
    std::vector<std::string> Expected;
  };
  // Reading starts at "0001" and stops at the first missing name, so "0005" after a gap at "0004"
  // is never reached. Names that are not exactly four digits, such as "1" or "00002", are not part
  // of the sequence. Value order in the node does not matter.
  const Case cases[] = {
      {"gap after three", {{"0001", "1/a"}, {"0002", "1/b"}, {"0003", "1/c"}, {"0005", "1/e"}}, {"1/a", "1/b", "1/c"}},
      {"stored order ignored", {{"0002", "1/b"}, {"0001", "1/a"}}, {"1/a", "1/b"}},
      {"no first value", {{"0002", "1/b"}, {"0003", "1/c"}}, {}},
      {"other names ignored", {{"0001", "1/a"}, {"1", "1/x"}, {"00002", "1/y"}, {"0002", "1/b"}}, {"1/a", "1/b"}},
      {"empty value kept", {{"0001", "1/a"}, {"0002", ""}}, {"1/a", ""}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Label);
    hive_.Clear();
    THiveNode *key = hive_.CreateKey("\\K");
    for (const auto &[name, value] : c.Values) key->WriteString(name, value);
    TExtensionList list("\\K", "k", 0);
    // Load returns false when it found the key and read it, even when reading yields nothing; the
    // built-in list handed to it is then left unused.
    EXPECT_FALSE(list.Load(hive_, {"1/builtin"}));
    EXPECT_EQ(list.Entries(), c.Expected);
  }
}

TEST_F(ExtensionManagerTest, OddValueKindsAreSkippedNotFatal) {
  // An integer at "0002" and bytes at "0003" are skipped, and reading goes on to "0004". A missing
  // name, by contrast, ends the reading.
  THiveNode *key = hive_.CreateKey(KeyOf("\\Bin"));
  key->WriteString("0001", "1/a");
  key->WriteInteger("0002", 7);
  const std::uint8_t bytes[] = {0x00, 0xff, 0x10};
  key->WriteBinary("0003", bytes);
  key->WriteString("0004", "1/d");
  auto manager = TExtensionManager::Create(hive_, kBase);
  EXPECT_EQ(manager->FindCategory("bin")->Entries(), (std::vector<std::string>{"1/a", "1/d"}));
  // The stored key is left as it was.
  EXPECT_EQ(hive_.FindKey(KeyOf("\\Bin"))->ReadInteger("0002"), 7);
}

// 1500 names run from "0999" to "1000" and on to "1500" at the same four-digit width. Load returns
// true when it had to build the list from the entries given and write it.
TEST_F(ExtensionManagerTest, ListsLongerThan999EntriesRoundTrip) {
  std::vector<std::string> many;
  for (int i = 0; i < 1500; ++i) many.push_back("1/x" + std::to_string(100000 + i));
  TExtensionList built("\\Long", "long", 0);
  ASSERT_TRUE(built.Load(hive_, many));
  ASSERT_EQ(built.Entries().size(), many.size());
  const THiveNode *key = hive_.FindKey("\\Long");
  ASSERT_NE(key, nullptr);
  EXPECT_TRUE(key->ValueExists("0999"));
  EXPECT_TRUE(key->ValueExists("1000"));
  EXPECT_EQ(key->ReadString("1500"), many.back());

  TExtensionList loaded("\\Long", "long", 0);
  // With empty built-ins, a false result shows the stored key was read, and all 1500 entries come
  // back in order.
  EXPECT_FALSE(loaded.Load(hive_, {}));
  EXPECT_EQ(loaded.Entries(), many);
}

TEST_F(ExtensionManagerTest, FourDigitNamesBoundTheList) {
  // kMaxEntries entries use up the names through "9999", and one more Add is refused. A value
  // written at "10000" is then ignored by Read, which stops at the limit.
  TExtensionList list("\\Full", "full", 0);
  for (std::size_t i = 0; i < TExtensionList::kMaxEntries; ++i) {
    ASSERT_TRUE(list.Add("1/e" + std::to_string(100000 + i)));
  }
  EXPECT_FALSE(list.Add("1/zzz"));
  EXPECT_EQ(list.Entries().size(), TExtensionList::kMaxEntries);
  EXPECT_EQ(TExtensionList::ValueName(TExtensionList::kMaxEntries - 1), "9999");

  ASSERT_TRUE(list.Store(hive_));
  hive_.FindKey("\\Full")->WriteString("10000", "1/beyond");
  TExtensionList loaded("\\Full", "full", 0);
  loaded.Read(hive_);
  EXPECT_EQ(loaded.Entries().size(), TExtensionList::kMaxEntries);
  EXPECT_EQ(loaded.Entries().back(), list.Entries().back());
}

// Store empties the key before writing: the old numbered values, the unrelated "Other" value and
// the child key all go, and only the list's own "0001" remains.
TEST_F(ExtensionManagerTest, StoreReplacesWhatTheKeyHeld) {
  THiveNode *key = hive_.CreateKey("\\S");
  key->WriteString("0001", "1/old");
  key->WriteString("0002", "1/older");
  key->WriteString("Other", "dropped");
  ASSERT_NE(hive_.CreateKey("\\S\\Child"), nullptr);
  TExtensionList list("\\S", "s", 0);
  list.Add("1/new");
  ASSERT_TRUE(list.Store(hive_));
  const THiveNode *stored = hive_.FindKey("\\S");
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->ValueNames(), (std::vector<std::string>{"0001"}));
  EXPECT_EQ(stored->ReadString("0001"), "1/new");
  EXPECT_EQ(stored->SubKeyCount(), 0u);
}

// ---- the duplicate test -----------------------------------------------------

TEST(ExtensionListAddTest, PrefixDuplicateRule) {
  struct Case {
    const char *Label;
    std::vector<std::string> Adds;
    std::vector<std::string> Expected;
  };
  // An entry is dropped when its extension, lower-cased, equals a stored one or is a prefix of
  // one; the flag plays no part. For example, "1/a" is dropped after "1/abc", but "1/html" after
  // "1/htm" is kept, and "abc" inside "xabc" is no prefix. An entry needs a slash as its second
  // character and at least one character after it.
  const Case cases[] = {
      {"exact repeat", {"1/bmp", "1/bmp"}, {"1/bmp"}},
      {"repeat with the other flag", {"0/bin", "1/bin"}, {"0/bin"}},
      {"shorter after longer is dropped", {"1/abc", "1/a", "1/ab"}, {"1/abc"}},
      {"longer after shorter is kept", {"1/htm", "1/html"}, {"1/htm", "1/html"}},
      {"inner match is not a prefix", {"1/xabc", "1/abc", "1/bc"}, {"1/xabc", "1/abc", "1/bc"}},
      {"lower-cased before the test", {"1/JPG", "1/jpg", "1/Jp"}, {"1/jpg"}},
      {"malformed entries refused", {"", "1", "1/", "1x", "1x/bmp", "/bmp", "1/ok"}, {"1/ok"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Label);
    TExtensionList list("\\k", "K", 0);
    for (const std::string &entry : c.Adds) list.Add(entry);
    EXPECT_EQ(list.Entries(), c.Expected);
  }
}

TEST(ExtensionListAddTest, NameIsLowerCasedAndAddReportsTheOutcome) {
  // The list name is lower-cased ("CAD" gives "cad"). Add reports whether the entry was stored,
  // and Clear empties the list, so the prefix that was dropped before is then accepted.
  TExtensionList list("\\k", "CAD", 0);
  EXPECT_EQ(list.Name(), "cad");
  EXPECT_TRUE(list.Add("1/dwg"));
  EXPECT_FALSE(list.Add("1/dw"));
  list.Clear();
  EXPECT_TRUE(list.Add("1/dw"));
}

}  // namespace
}  // namespace skimbolt
