// String lists and rule lists in the settings hive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OptionsTestSupport.h"
#include "analysis/rules/ManagedRegEx.h"
#include "config/StoredLists.h"
#include "platform/HiveKey.h"
#include "platform/SettingsHive.h"

namespace skimbolt {
namespace {

constexpr std::string_view kBase = "\\Software\\Test\\List";

TEST(StoredLists, ValueNamesHaveAtLeastThreeDigits) {
  struct Case {
    std::string_view code;
    std::size_t number;
    std::string_view name;
  };
  const Case cases[] = {{"RE", 1, "RE001"}, {"EN", 42, "EN042"}, {"", 7, "007"},
                        {"NAF", 999, "NAF999"}, {"RE", 1000, "RE1000"}, {"", 12345, "12345"}};
  for (const Case &c : cases) EXPECT_EQ(StoredListValueName(c.code, c.number), c.name);
}

TEST(StoredLists, SaveReplacesTheWholeKey) {
  TSettingsHive hive("/nonexistent-folder-never-saved");
  ASSERT_TRUE(SaveStringList(hive, {"a", "b", "c"}, kBase, "RE"));
  ASSERT_TRUE(SaveStringList(hive, {"z"}, kBase, "RE"));
  THiveKey key(hive);
  ASSERT_TRUE(key.OpenKey(std::string(kBase) + "\\RE", false));
  EXPECT_EQ(key.GetValueNames(), std::vector<std::string>{"RE001"});
  EXPECT_EQ(key.ReadString("RE001"), "z");
}

// Lists written by older versions hold their code page (Windows-1252);
// they are read as UTF-8, and what is already UTF-8 stays as it is.
TEST(StoredLists, CodePageEntriesOfOlderVersionsAreReadAsUtf8) {
  TSettingsHive hive("/nonexistent-folder-never-saved");
  ASSERT_TRUE(SaveStringList(hive, {"D\xE9tection g\xE9n\xE9rique", "R\xC3\xA8gle", "(?i)caf\xE9\x80"}, kBase, "NAF"));
  std::vector<std::string> loaded;
  LoadStringList(hive, loaded, kBase, "NAF");
  const std::vector<std::string> expected = {"D\xC3\xA9tection g\xC3\xA9n\xC3\xA9rique", "R\xC3\xA8gle",
                                             "(?i)caf\xC3\xA9\xE2\x82\xAC"};
  EXPECT_EQ(loaded, expected);
}

TEST(StoredLists, MissingKeyStoresTheCurrentContents) {
  TSettingsHive hive("/nonexistent-folder-never-saved");
  std::vector<std::string> list = {"built-in 1", "built-in 2"};
  LoadStringList(hive, list, kBase);
  EXPECT_EQ(list, (std::vector<std::string>{"built-in 1", "built-in 2"}));
  THiveKey key(hive);
  ASSERT_TRUE(key.OpenKey(kBase, false));
  EXPECT_EQ(key.ReadString("002"), "built-in 2");

  // An existing key, even empty, replaces the contents.
  SaveStringList(hive, {}, kBase);
  LoadStringList(hive, list, kBase);
  EXPECT_TRUE(list.empty());
}

TEST(StoredLists, EntriesPastTheReadLimitAreWrittenButNotReadBack) {
  TSettingsHive hive("/nonexistent-folder-never-saved");
  std::vector<std::string> list;
  for (std::size_t i = 1; i <= kStoredListMaxRead + 2; ++i) list.push_back("p" + std::to_string(i));
  SaveStringList(hive, list, kBase, "RE");
  THiveKey key(hive);
  ASSERT_TRUE(key.OpenKey(std::string(kBase) + "\\RE", false));
  EXPECT_EQ(key.ReadString("RE1001"), "p1001");
  std::vector<std::string> loaded;
  LoadStringList(hive, loaded, kBase, "RE");
  ASSERT_EQ(loaded.size(), kStoredListMaxRead);
  EXPECT_EQ(loaded.back(), "p999");
}

TEST(StoredLists, RuleListRoundTripKeepsEveryColumn) {
  TSettingsHive hive("/nonexistent-folder-never-saved");
  TManagedRegEx rules;
  rules.AddRow(TRuleRow{"(?ig)one", "un", "one", "-", "-", "S", "me", "<a>", "m@x", "1"});
  rules.AddRow(TRuleRow{"(?ig)two", "deux", "two", "d", "e", "G", "", "", "", "0"});
  rules.AddRow(TRuleRow{"(?i)three", "", "", "", "", "U", "", "", "", "1"});
  ASSERT_TRUE(SaveRuleList(hive, rules, kBase));
  THiveKey key(hive);
  for (std::string_view code : TManagedRegEx::kColumnCodes)
    EXPECT_TRUE(key.KeyExists(std::string(kBase) + "\\" + std::string(code))) << code;

  TManagedRegEx loaded;
  loaded.AddRow(TRuleRow{"old", "", "", "", "", "G", "", "", "", "1"});
  EXPECT_FALSE(LoadRuleList(hive, loaded, kBase).ColumnsPadded);
  ASSERT_EQ(loaded.RowCount(), rules.RowCount());
  for (std::size_t row = 0; row < rules.RowCount(); ++row) EXPECT_EQ(loaded.Row(row), rules.Row(row)) << row;
}

}  // namespace
}  // namespace skimbolt
