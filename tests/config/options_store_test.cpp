// The hive-backed options store: first start, reading back, repairs, migration.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "OptionsTestSupport.h"
#include "TestFiles.h"
#include "analysis/rules/DefaultRuleLists.h"
#include "analysis/rules/RuleLists.h"
#include "catalog/MessageCatalog.h"
#include "config/OptionDefinitions.h"
#include "config/OptionKeys.h"
#include "config/Options.h"
#include "config/StoredLists.h"
#include "platform/HiveKey.h"
#include "platform/SettingsHive.h"

namespace skimbolt {
namespace {

using testing::FixedMachine;
using testing::ReadFileBytes;
using testing::ScratchFolder;

// Builds the hive path of a stored rule list by joining its base key and its subkey. ListKey(3) is
// the path the store reads into BlackList, as the repair test shows.
std::string ListKey(int number) {
  const TRuleListInfo &info = RuleListInfo(number);
  return std::string(RuleListBaseKey(info.Base)) + std::string(info.SubKey);
}

// Fixture with one scratch folder per test and one rule-list set that each Load fills.
class OptionsStore : public ::testing::Test {
 protected:
  // Load applies the stored language to the catalog, which outlives the test, so each test ends
  // with English set again.
  void TearDown() override { SetCurrentLanguage(kEnglish); }

  // Writes a hive file in the folder holding what `fill` puts in it.
  void Seed(const std::function<void(TSettingsHive &)> &fill) {
    // Loads first, so an existing file is kept and fill only adds to it. A failed save stops the
    // test.
    TSettingsHive hive(folder_.Path());
    hive.Load();
    fill(hive);
    ASSERT_TRUE(hive.Save().Ok());
  }

  // Points Load at the fixture folder and lists. The default system mask 0xF sets four processor
  // bits, for both the system and the process.
  TOptionsLoadResult Start(TOptions &options, std::uint32_t systemMask = 0xF) {
    TOptionsSource source;
    source.HiveFolder = folder_.Path();
    source.Lists = &lists_;
    source.Environment = FixedMachine(systemMask, systemMask);
    return options.Load(source);
  }

  // The hive file as a fresh hive sees it.
  std::unique_ptr<TSettingsHive> Reopen() {
    // A separate hive instance reads the file from disk, so the checks see what was saved and not
    // what the store holds in memory.
    auto hive = std::make_unique<TSettingsHive>(folder_.Path());
    EXPECT_EQ(hive->Load().Outcome, THiveOutcome::Loaded);
    return hive;
  }

  // The hive file always sits in the folder under one fixed name.
  std::string FilePath() const { return folder_.Path() + "/" + std::string(TSettingsHive::kFileName); }

  ScratchFolder folder_;
  TRuleLists lists_;
};

TEST_F(OptionsStore, FirstStartWritesEverythingAndSecondStartReadsItBackUnchanged) {
  TRuleLists defaults;
  BuildDefaultRuleLists(defaults);
  {
    TOptions options;
    const TOptionsLoadResult result = Start(options);
    // A missing file is not a problem. The store writes every default and reports the save.
    EXPECT_EQ(result.HiveLoad.Outcome, THiveOutcome::NoFile);
    EXPECT_EQ(result.HiveLoad.Problem, THiveProblem::None);
    EXPECT_EQ(result.HiveSave.Outcome, THiveOutcome::Saved);
    EXPECT_TRUE(result.PaddedRuleLists.empty());
    EXPECT_FALSE(result.Migrated);
  }
  // Kept so the second start can be compared with it byte for byte.
  const std::string first = ReadFileBytes(FilePath());
  ASSERT_FALSE(first.empty());

  auto hive = Reopen();
  THiveKey key(*hive);
  // Every setting with its default and its kind.
  const auto defaultStore = TOptions::CreateDefaults(FixedMachine());
  for (const auto &parameter : defaultStore->Parameters()) {
    ASSERT_TRUE(key.OpenKey(parameter->Key, false)) << parameter->Key;
    switch (parameter->Kind()) {
      case TOptionKind::Integer:
        EXPECT_EQ(key.ReadInteger(parameter->Name), std::get<std::int32_t>(parameter->Default)) << parameter->Name;
        break;
      case TOptionKind::Boolean:
        EXPECT_EQ(key.ReadInteger(parameter->Name), std::get<bool>(parameter->Default) ? 1 : 0) << parameter->Name;
        break;
      case TOptionKind::String:
        EXPECT_EQ(key.ReadString(parameter->Name), std::get<std::string>(parameter->Default)) << parameter->Name;
        break;
    }
  }
  // The nine rule lists, column by column, and the two plain lists.
  for (int number : {1, 2, 3, 4, 5, 6, 7, 11, 12}) {
    // Each stored list has one hive subkey per column, named by the column code, with one numbered
    // value per row. The count of value names must equal the row count.
    for (std::size_t c = 0; c < TManagedRegEx::kColumnCount; ++c) {
      const std::string code(TManagedRegEx::kColumnCodes[c]);
      ASSERT_TRUE(key.OpenKey(ListKey(number) + "\\" + code, false)) << number << " " << code;
      const auto &column = defaults.List(number).Column(c);
      EXPECT_EQ(key.GetValueNames().size(), column.size()) << number << " " << code;
      for (std::size_t i = 0; i < column.size(); ++i)
        EXPECT_EQ(key.ReadString(StoredListValueName(code, i + 1)), column[i]) << number << " " << code << i;
    }
  }
  // These list numbers have no hive form and are never written.
  for (int number : {8, 9, 10, 13, 14, 15, 16, 17}) EXPECT_FALSE(RuleListInfo(number).Stored());
  // MimeTypes and Extensions are stored with no column code in their value names.
  const std::pair<std::string, const std::vector<std::string> *> plain[] = {
      {std::string(kScanningOptionsKey) + "\\MimeTypes", &defaults.MimeTypes},
      {std::string(kScanningOptionsKey) + "\\Extensions", &defaults.Extensions}};
  for (const auto &[path, list] : plain) {
    ASSERT_TRUE(key.OpenKey(path, false)) << path;
    ASSERT_EQ(key.GetValueNames().size(), list->size());
    for (std::size_t i = 0; i < list->size(); ++i) EXPECT_EQ(key.ReadString(StoredListValueName("", i + 1)), (*list)[i]);
  }
  // Empty recent lists have their keys.
  ASSERT_TRUE(key.OpenKey(kRecentUrlsKey, false));
  // The recent-URL key is written even when it holds no entries.
  EXPECT_TRUE(key.GetValueNames().empty());
  EXPECT_TRUE(key.KeyExists(kRecentSessionsKey));
#if __has_include("analysis/ExtensionManager.h")
  ASSERT_TRUE(key.OpenKey(kExtensionManagerKey, false));
  EXPECT_FALSE(key.GetKeyNames().empty());
#endif

  // Second start: same values, same lists, same file to the byte.
  TOptions again;
  const TOptionsLoadResult second = Start(again);
  EXPECT_EQ(second.HiveLoad.Outcome, THiveOutcome::Loaded);
  // Reading the defaults back and saving them must give the same file. A plain second start
  // therefore changes nothing on disk.
  EXPECT_EQ(ReadFileBytes(FilePath()), first);
  // Every loaded value equals its default, and every list, column by column, equals the built-in
  // one.
  for (const auto &parameter : again.Parameters()) EXPECT_EQ(parameter->Value, parameter->Default) << parameter->Name;
  for (int number = 1; number <= TRuleLists::kRuleListCount; ++number) {
    for (std::size_t c = 0; c < TManagedRegEx::kColumnCount; ++c)
      EXPECT_EQ(lists_.List(number).Column(c), defaults.List(number).Column(c)) << number << " " << c;
  }
  EXPECT_EQ(lists_.MimeTypes, defaults.MimeTypes);
  EXPECT_EQ(lists_.Extensions, defaults.Extensions);
}

TEST_F(OptionsStore, StoredValuesWinAndWrongKindsAreRewrittenWithTheirDefaults) {
  // Seeds values under the keys the store reads. Some are of a kind that does not match their
  // setting.
  Seed([](TSettingsHive &hive) {
    THiveKey key(hive);
    key.OpenKey(kProductKey, true);
    key.WriteInteger("ProxyPort", 3128);
    key.WriteString("Version", "2.0.1");
    key.WriteInteger("ProxyUse", 5);        // any non-zero is true
    key.WriteString("ThreadsMax", "40");    // a string where an integer is expected
    key.WriteInteger("FavoriteDir", 7);     // an integer where a string is expected
    key.WriteBinary("AutoUpdate", std::vector<std::uint8_t>{1});  // binary where a boolean is expected
    key.OpenKey(kScanningOptionsKey, true);
    key.WriteInteger("ScannerLinkIEMode", 7);   // modes outside 0..2 are kept as they are
    key.WriteInteger("ScannerMailIEMode", -1);
    key.OpenKey(kDetectingOptionsKey, true);
    key.WriteInteger("FinderIMIEMode", 2);
  });
  TOptions options;
  Start(options);
  EXPECT_EQ(options.GetInt("ProxyPort"), 3128);
  EXPECT_EQ(options.GetString("Version"), "2.0.1");
  // ProxyUse stored as 5 reads as true.
  EXPECT_TRUE(options.GetBool("ProxyUse"));
  // The string "40" is not converted. ThreadsMax falls back to its default of 25, and FavoriteDir,
  // stored as an integer, falls back to its own default.
  EXPECT_EQ(options.GetInt("ThreadsMax"), 25);
  EXPECT_EQ(options.GetString("FavoriteDir"), "/opt/skimbolt/");
  EXPECT_TRUE(options.GetBool("AutoUpdate"));
  // The IE mode values are read without clamping, so 7 and -1 stay as stored.
  EXPECT_EQ(options.GetInt("ScannerLinkIEMode"), 7);
  EXPECT_EQ(options.GetInt("ScannerMailIEMode"), -1);
  EXPECT_EQ(options.GetInt("FinderIMIEMode"), 2);

  auto hive = Reopen();
  THiveKey key(*hive);
  key.OpenKey(kProductKey, false);
  // The fallback is written back with the setting's own kind, so the stored string becomes an
  // integer.
  EXPECT_EQ(key.GetDataType("ThreadsMax"), THiveValueKind::Integer);
  EXPECT_EQ(key.ReadInteger("ThreadsMax"), 25);
  EXPECT_EQ(key.ReadString("FavoriteDir"), "/opt/skimbolt/");
  EXPECT_EQ(key.ReadInteger("AutoUpdate"), 1);
  EXPECT_EQ(key.ReadInteger("ProxyUse"), 1);  // booleans are written back as 1 or 0
  key.OpenKey(kScanningOptionsKey, false);
  EXPECT_EQ(key.ReadInteger("ScannerLinkIEMode"), 7);
}

TEST_F(OptionsStore, StoredValuesOutOfRangeAndRulesThatDoNotCompileAreRefusedAtLoad) {
  Seed([](TSettingsHive &hive) {
    THiveKey key(hive);
    key.OpenKey(kProductKey, true);
    // 0 is below the range of ThreadsMax and 2000000000 is above that of AgentRetry, while 5
    // redirects is accepted.
    key.WriteInteger("ThreadsMax", 0);
    key.OpenKey(kWalkingOptionsKey, true);
    key.WriteInteger("AgentRetry", 2000000000);
    key.WriteInteger("AgentMaxRedirects", 5);
    TManagedRegEx rules;
    // The checks below read the third field of a row as the English name, the first as the pattern
    // and the last as the enabled flag.
    rules.AddRow(TRuleRow{"good", "", "", "-", "-", "U", "", "", "", "1"});
    rules.AddRow(TRuleRow{"((", "Cassée", "Broken", "-", "-", "U", "", "", "", "1"});
    rules.AddRow(TRuleRow{"[", "", "Off", "-", "-", "U", "", "", "", "0"});  // disabled: never tried
    // Saved under the walking key's InclusionList, which the store reads into WalkerExclusion.
    SaveRuleList(hive, rules, std::string(kWalkingOptionsKey) + "\\InclusionList");
  });
  TOptions options;
  const TOptionsLoadResult result = Start(options);
  EXPECT_EQ(options.GetInt("ThreadsMax"), 25);
  // A refused value takes its default, 3 for AgentRetry, and is reported with the number that was
  // stored.
  EXPECT_EQ(options.GetInt("AgentRetry"), 3);
  EXPECT_EQ(options.GetInt("AgentMaxRedirects"), 5);
  using Refused = std::vector<std::pair<std::string, std::int32_t>>;
  EXPECT_EQ(result.RefusedValues, (Refused{{"ThreadsMax", 0}, {"AgentRetry", 2000000000}}));
  // Only the enabled rule that fails to compile is reported, with its list member, its names and
  // its pattern.
  ASSERT_EQ(result.RefusedRules.size(), 1u);
  EXPECT_EQ(result.RefusedRules[0].ListMember, "WalkerExclusion");
  EXPECT_EQ(result.RefusedRules[0].Failure.NameEnglish, "Broken");
  EXPECT_EQ(result.RefusedRules[0].Failure.Pattern, "((");
  // The failing rule is switched from 1 to 0. The good rule stays at 1 and the disabled one stays
  // at 0.
  EXPECT_EQ(lists_.WalkerExclusion.EN, (std::vector<std::string>{"1", "0", "0"}));
}

TEST_F(OptionsStore, AdaptivePausesFollowTheLoadedFactorUnlessStored) {
  struct Case {
    std::int32_t factor;
    std::optional<bool> storedUse;
    bool expected;
  };
  // Each case is a factor, an optional stored flag and the expected flag. With no stored flag, a
  // factor above 0 turns adaptive pauses on; a stored flag wins either way.
  const Case cases[] = {{0, std::nullopt, false}, {20, std::nullopt, true}, {0, true, true}, {60, false, false}};
  for (const Case &c : cases) {
    ScratchFolder folder;
    {
      // Each case writes its own file in its own folder.
      TSettingsHive hive(folder.Path());
      THiveKey key(hive);
      key.OpenKey(kWalkingOptionsKey, true);
      key.WriteInteger("AgentAdaptativeFactor", c.factor);
      if (c.storedUse) key.WriteBool("AgentAdaptativeUse", *c.storedUse);
      ASSERT_TRUE(hive.Save().Ok());
    }
    TOptions options;
    TOptionsSource source{folder.Path(), &lists_, FixedMachine()};
    options.Load(source);
    EXPECT_EQ(options.GetBool("AgentAdaptativeUse"), c.expected) << c.factor;
    // The flag's default itself follows the loaded factor.
    EXPECT_EQ(std::get<bool>(options.GetParameter("AgentAdaptativeUse").Default), c.factor > 0);
  }
}

TEST_F(OptionsStore, AcceptedTypesAndPrototypesAreUsedInLowerCase) {
  Seed([](TSettingsHive &hive) {
    THiveKey key(hive);
    key.OpenKey(kDetectingOptionsKey, true);
    key.WriteString("AcceptedTypes", "Web|DOC|Bitmap");
    key.WriteString("AcceptedPrototypes", "HTTP|Ftp");
  });
  TOptions options;
  Start(options);
  // Mixed-case strings are lowered at load and saved back in lower case.
  EXPECT_EQ(options.GetString("AcceptedTypes"), "web|doc|bitmap");
  EXPECT_EQ(options.GetString("AcceptedPrototypes"), "http|ftp");
  auto hive = Reopen();
  THiveKey key(*hive);
  key.OpenKey(kDetectingOptionsKey, false);
  EXPECT_EQ(key.ReadString("AcceptedTypes"), "web|doc|bitmap");
}

TEST_F(OptionsStore, LanguageIsAppliedToTheCatalog) {
  for (int language : {1, 0}) {
    ScratchFolder folder;
    {
      TSettingsHive hive(folder.Path());
      THiveKey key(hive);
      key.OpenKey(kProductKey, true);
      key.WriteInteger("Language", language);
      ASSERT_TRUE(hive.Save().Ok());
    }
    // The catalog starts in the other language (1 - 0 is 1, and 1 - 1 is 0), so a pass proves that
    // Load switched it.
    SetCurrentLanguage(1 - language);
    TOptions options;
    options.Load(TOptionsSource{folder.Path(), &lists_, FixedMachine()});
    EXPECT_EQ(CurrentLanguage(), language);
  }
}

// The walker and scanner lists live under the key of the opposite name.
TEST_F(OptionsStore, WalkerAndScannerListsAreReadFromTheCrossedKeys) {
  struct Case {
    std::string_view key;
    TManagedRegEx TRuleLists::*list;
  };
  const std::string walking(kWalkingOptionsKey), scanning(kScanningOptionsKey);
  // Each case pairs the subkey a list is saved under with the member expected to receive it.
  const Case cases[] = {{"\\InclusionList", &TRuleLists::WalkerExclusion},
                        {"\\ExclusionList", &TRuleLists::WalkerInclusion},
                        {"\\InclusionList", &TRuleLists::ScannerExclusion},
                        {"\\ExclusionList", &TRuleLists::ScannerInclusion}};
  Seed([&](TSettingsHive &hive) {
    for (std::size_t i = 0; i < 4; ++i) {
      TManagedRegEx rules;
      rules.AddRow(TRuleRow{"pattern-" + std::to_string(i), "", "", "-", "-", "U", "", "", "", "1"});
      // Cases 0 and 1 go under the walking key and cases 2 and 3 under the scanning key. Each
      // pattern carries its index, so a swap of lists shows.
      SaveRuleList(hive, rules, (i < 2 ? walking : scanning) + std::string(cases[i].key));
    }
  });
  TOptions options;
  Start(options);
  for (std::size_t i = 0; i < 4; ++i) {
    // The pointer to member picks the list named in the case.
    const TManagedRegEx &list = lists_.*cases[i].list;
    ASSERT_EQ(list.RowCount(), 1u) << i;
    EXPECT_EQ(list.RE[0], "pattern-" + std::to_string(i));
  }
}

TEST_F(OptionsStore, StoredRuleListsAreRepairedAfterLoading) {
  const std::string black = ListKey(3);
  Seed([&](TSettingsHive &hive) {
    // Three rows whose AT values are S, G and G, with EN one entry short.
    SaveStringList(hive, {"(?ig)a", "(?ig)b", "(?ig)c"}, black, "RE");
    SaveStringList(hive, {"S", "G", "G"}, black, "AT");
    SaveStringList(hive, {"0", "0"}, black, "EN");        // system rule disabled, EN short by one
    SaveStringList(hive, {"x"}, black, "NAE");             // a short column other than EN
    // The remaining columns hold three empty rows, so only EN and NAE are short.
    for (std::string_view code : {"NAF", "COF", "COE", "AU", "WB", "ML"}) SaveStringList(hive, {"", "", ""}, black, code);
    // Scripted-links finder: three generic rules, EN holds a single "0".
    const std::string finder = ListKey(1);
    SaveStringList(hive, {"p1", "p2", "p3"}, finder, "RE");
    SaveStringList(hive, {"G", "G", "G"}, finder, "AT");
    SaveStringList(hive, {"0"}, finder, "EN");
    for (std::string_view code : {"NAF", "NAE", "COF", "COE", "AU", "WB", "ML"})
      SaveStringList(hive, {"", "", ""}, finder, code);
  });
  TOptions options;
  const TOptionsLoadResult result = Start(options);
  const TManagedRegEx &blackList = lists_.BlackList;
  ASSERT_EQ(blackList.RowCount(), 3u);
  // Row 0 has AT S and is turned back on from 0 to 1. Row 1 is G and keeps its 0. The missing
  // third flag is filled with 1.
  EXPECT_EQ(blackList.EN, (std::vector<std::string>{"1", "0", "1"}));
  // A short text column is padded with empty strings up to the row count.
  EXPECT_EQ(blackList.NAE, (std::vector<std::string>{"x", "", ""}));
  for (std::size_t c = 0; c < TManagedRegEx::kColumnCount; ++c) EXPECT_EQ(blackList.Column(c).size(), 3u) << c;
  // The finder's rows are all G, so the single stored 0 stays and the two missing flags are filled
  // with 1.
  EXPECT_EQ(lists_.RedirectFinder.EN, (std::vector<std::string>{"0", "1", "1"}));
  // Only the list with a short column other than EN is reported.
  EXPECT_EQ(result.PaddedRuleLists, std::vector<int>{3});
}

TEST_F(OptionsStore, AGapInTheValueNamesEndsTheList) {
  const std::string black = ListKey(3);
  Seed([&](TSettingsHive &hive) {
    THiveKey key(hive);
    key.OpenKey(black + "\\RE", true);
    // RE002 is missing, so reading stops after RE001 and RE003 is never reached.
    key.WriteString("RE001", "(?ig)first");
    key.WriteString("RE003", "(?ig)third");
    key.OpenKey(std::string(kScanningOptionsKey) + "\\MimeTypes", true);
    key.WriteString("001", "text/html");
    key.WriteString("002", "text/plain");
    key.WriteInteger("003", 4);  // not a string: ends the list like a gap
    key.WriteString("004", "text/xml");
  });
  TOptions options;
  Start(options);
  EXPECT_EQ(lists_.BlackList.RE, std::vector<std::string>{"(?ig)first"});
  // The integer at 003 stops the read, so 004 is lost.
  EXPECT_EQ(lists_.MimeTypes, (std::vector<std::string>{"text/html", "text/plain"}));
}

TEST_F(OptionsStore, OlderLayoutIsRewrittenKeepingTheValuesAndTheRecentLists) {
  Seed([](TSettingsHive &hive) {
    THiveKey key(hive);
    // Seeds an older layout: a value under the old proxy key and a value no setting uses, beside
    // current values, recent entries and a stored list.
    key.OpenKey(kOldProxyKey, true);
    key.WriteString("Server", "proxy.lan");
    key.OpenKey(kProductKey, true);
    key.WriteInteger("ProxyPort", 3128);
    key.WriteString("ObsoleteValue", "gone");
    key.OpenKey(kWalkingOptionsKey, true);
    key.WriteInteger("AgentRetry", 9);
    key.OpenKey(kRecentSessionsKey, true);
    key.WriteString("MRU-F00", "/home/u/a.vorx");
    key.WriteBinary("MRU-D00", std::vector<std::uint8_t>(8, 0));
    key.OpenKey(kRecentUrlsKey, true);
    key.WriteString("URL000", "http://example.test/");
    SaveStringList(hive, {"(?ig)kept"}, ListKey(11), "RE");
  });
  TOptions options;
  const TOptionsLoadResult result = Start(options);
  // Load reports the migration and saves the rewritten layout at once.
  EXPECT_TRUE(result.Migrated);
  EXPECT_EQ(result.HiveSave.Outcome, THiveOutcome::Saved);

  auto hive = Reopen();
  THiveKey key(*hive);
  // The old proxy key and the unused value are gone, while settings, recent entries and list rules
  // survive.
  EXPECT_FALSE(key.KeyExists(kOldProxyKey));
  ASSERT_TRUE(key.OpenKey(kProductKey, false));
  EXPECT_EQ(key.ReadInteger("ProxyPort"), 3128);
  EXPECT_FALSE(key.ValueExists("ObsoleteValue"));
  ASSERT_TRUE(key.OpenKey(kWalkingOptionsKey, false));
  EXPECT_EQ(key.ReadInteger("AgentRetry"), 9);
  ASSERT_TRUE(key.OpenKey(kRecentSessionsKey, false));
  EXPECT_EQ(key.ReadString("MRU-F00"), "/home/u/a.vorx");
  ASSERT_TRUE(key.OpenKey(kRecentUrlsKey, false));
  EXPECT_EQ(key.ReadString("URL000"), "http://example.test/");
  ASSERT_TRUE(key.OpenKey(ListKey(11) + "\\RE", false));
  EXPECT_EQ(key.ReadString("RE001"), "(?ig)kept");

  // A later save without lists after a normal start changes nothing of the layout.
  TOptions again;
  // A file already in the current layout is not migrated again.
  EXPECT_FALSE(Start(again).Migrated);
}

TEST_F(OptionsStore, SaveWithoutListsLeavesStoredListsAsTheyWere) {
  TOptions options;
  Start(options);
  options.SetParameter("ProxyServer", TOptionValue(std::string("proxy.test")));
  // The lists are changed in memory only, to show that SaveOptions(false) does not write them.
  lists_.BlackList.Clear();
  lists_.MimeTypes.push_back("application/extra");
  EXPECT_TRUE(options.SaveOptions(false).Ok());

  auto hive = Reopen();
  THiveKey key(*hive);
  key.OpenKey(kProductKey, false);
  EXPECT_EQ(key.ReadString("ProxyServer"), "proxy.test");
  key.OpenKey(ListKey(3) + "\\RE", false);
  // The black list's stored rows are still present after the settings-only save.
  EXPECT_FALSE(key.GetValueNames().empty());

  // Saving with lists writes the cleared black list as a key with no values, and the added MIME
  // type as the last numbered value.
  EXPECT_TRUE(options.SaveOptions(true).Ok());
  hive = Reopen();
  THiveKey after(*hive);
  after.OpenKey(ListKey(3) + "\\RE", false);
  EXPECT_TRUE(after.GetValueNames().empty());
  after.OpenKey(std::string(kScanningOptionsKey) + "\\MimeTypes", false);
  EXPECT_EQ(after.ReadString(StoredListValueName("", lists_.MimeTypes.size())), "application/extra");
}

TEST_F(OptionsStore, DamagedFileIsReportedAndTheStoreStartsFromDefaults) {
  {
    // Replaces the file with text that is not in hive format.
    std::ofstream out(FilePath(), std::ios::binary);
    out << "this is not a settings file\n";
  }
  TOptions options;
  const TOptionsLoadResult result = Start(options);
  // The damaged file is moved aside, not deleted, and Path names the kept copy.
  EXPECT_EQ(result.HiveLoad.Outcome, THiveOutcome::SetAside);
  EXPECT_EQ(result.HiveLoad.Problem, THiveProblem::Damaged);
  EXPECT_FALSE(result.HiveLoad.Path.empty());
  EXPECT_TRUE(std::filesystem::exists(result.HiveLoad.Path));
  // 8080 is the default ProxyPort, so loading went on from defaults. The fresh file saved
  // afterwards loads cleanly.
  EXPECT_EQ(options.GetInt("ProxyPort"), 8080);
  EXPECT_EQ(result.HiveSave.Outcome, THiveOutcome::Saved);
  EXPECT_EQ(Reopen()->Load().Outcome, THiveOutcome::Loaded);
}

TEST_F(OptionsStore, UnwritableFolderIsReportedWithoutStopping) {
  // A plain file stands where a folder is needed, so the hive folder cannot be created beneath it.
  const std::string blocker = folder_.Path() + "/plain-file";
  { std::ofstream(blocker) << "x"; }
  TOptions options;
  TOptionsSource source{blocker + "/settings", &lists_, FixedMachine()};
  const TOptionsLoadResult result = options.Load(source);
  // The save failure is reported in the result, while the load still yields defaults and the
  // built-in lists.
  EXPECT_FALSE(result.HiveSave.Ok());
  EXPECT_NE(result.HiveSave.Problem, THiveProblem::None);
  EXPECT_EQ(options.GetInt("AgentRetry"), 3);
  TRuleLists defaults;
  BuildDefaultRuleLists(defaults);
  EXPECT_EQ(lists_.BlackList.RE, defaults.BlackList.RE) << "built-in black list kept";
}

}  // namespace
}  // namespace skimbolt
