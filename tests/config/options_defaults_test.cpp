// The in-memory store: every setting at its default, lookup by name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <set>
#include <string>

#include "config/OptionDefinitions.h"
#include "config/OptionKeys.h"
#include "config/Options.h"
#include "platform/HiveNode.h"

namespace skimbolt {
namespace {

// Known is set to true so that the masks are used. ExecutableFolder is fixed here so the
// FavoriteDir default can be checked against it.
TOptionEnvironment Machine(std::uint32_t system, std::uint32_t process, int language = 0) {
  TOptionEnvironment environment;
  environment.Language = language;
  environment.ExecutableFolder = "/opt/skimbolt/bin/";
  environment.Masks.System = system;
  environment.Masks.Process = process;
  environment.Masks.Known = true;
  return environment;
}

// Names are compared after HiveFoldName, so two names that differ only in letter case would count
// as duplicates. The 110 names are 50 + 33 + 4 + 7 + 16 across the five groups.
TEST(OptionsDefaults, EveryNameIsUniqueAndEachGroupHasItsCount) {
  std::set<std::string> folded;
  // Indexed by the group cast to int, so a group beyond the fifth would go past the end of the
  // array.
  int perGroup[5] = {};
  for (const TOptionDefinition &definition : OptionDefinitions()) {
    EXPECT_TRUE(folded.insert(HiveFoldName(definition.Name)).second) << definition.Name;
    ++perGroup[static_cast<int>(definition.Group)];
  }
  EXPECT_EQ(folded.size(), 110u);
  // Product, walking, exploring, scanning, detecting.
  EXPECT_EQ(perGroup[0], 50);
  EXPECT_EQ(perGroup[1], 33);
  EXPECT_EQ(perGroup[2], 4);
  EXPECT_EQ(perGroup[3], 7);
  EXPECT_EQ(perGroup[4], 16);
}

TEST(OptionsDefaults, StoreFollowsTheTableWithKeysAndKinds) {
  // A single processor, with system and process masks both 1.
  const auto options = TOptions::CreateDefaults(Machine(1, 1));
  const auto definitions = OptionDefinitions();
  // The store holds one parameter per definition, in the same order as the table, and each one
  // starts at its default.
  ASSERT_EQ(options->Parameters().size(), definitions.size());
  for (std::size_t i = 0; i < definitions.size(); ++i) {
    const TOptionParameter &parameter = *options->Parameters()[i];
    EXPECT_EQ(parameter.Name, definitions[i].Name);
    EXPECT_EQ(parameter.Key, OptionGroupKey(definitions[i].Group));
    EXPECT_EQ(parameter.Kind(), KindOf(definitions[i].Default)) << parameter.Name;
    EXPECT_EQ(parameter.Value, parameter.Default) << parameter.Name;
  }
  // Each group has its own key under the product key: product settings sit at the root and the
  // other four in named subkeys.
  EXPECT_EQ(options->GetParameter("ProxyPort").Key, "\\Software\\Tarnwick\\Skimbolt");
  EXPECT_EQ(options->GetParameter("WalkerNoEvasion").Key, "\\Software\\Tarnwick\\Skimbolt\\Walking Options");
  EXPECT_EQ(options->GetParameter("WalkerAllowedDepthPage").Key, "\\Software\\Tarnwick\\Skimbolt\\Exploring Options");
  EXPECT_EQ(options->GetParameter("ScannerMaxSize").Key, "\\Software\\Tarnwick\\Skimbolt\\Scanning Options");
  EXPECT_EQ(options->GetParameter("AcceptedTypes").Key, "\\Software\\Tarnwick\\Skimbolt\\Detecting Options");
}

TEST(OptionsDefaults, FixedDefaultsOfEachKind) {
  const auto options = TOptions::CreateDefaults(Machine(1, 1));
  EXPECT_EQ(options->GetString("Version"), "first launch");
  EXPECT_EQ(options->GetInt("ProxyPort"), 8080);
  EXPECT_EQ(options->GetInt("AgentReadTimeOut"), 5000);
  EXPECT_EQ(options->GetInt("FinderMailIEMode"), 2);
  EXPECT_EQ(options->GetInt("AntiPoisonerLimit"), 150);
  EXPECT_FALSE(options->GetBool("AgentHandleCDATA"));
  EXPECT_FALSE(options->GetBool("AgentVerifyCertificates"));  // crawled sites: any certificate
  EXPECT_EQ(options->GetString("UpdateCAFile"), "");           // update server: the system's trust store
  EXPECT_TRUE(options->GetBool("ScannerLimitMimeType"));
  EXPECT_EQ(options->GetString("AcceptedPrototypes"), "all");
  EXPECT_TRUE(options->GetBool("GroupedViews"));
  EXPECT_TRUE(options->GetBool("ThreadsBooster"));
  EXPECT_TRUE(options->GetBool("AgentAdaptativeUse"));  // factor 40
  // The default is taken from the environment's ExecutableFolder, not from the running program.
  EXPECT_EQ(options->GetString("FavoriteDir"), "/opt/skimbolt/bin/");
}

TEST(OptionsDefaults, MachineDependentDefaults) {
  struct Case {
    std::uint32_t system, process;
    bool desktop;
    int language;
    std::int32_t affinity;
    bool alertOnAffinity, alertOnMono;
  };
  // Desktop example: with process mask 0xF0 the lowest usable processor is bit 4 (0x10), and
  // dropping it gives 0xE0. AlertOnMonoProcessor is true and AlertOnAffinity false only when a
  // single processor is available.
  const Case cases[] = {
      // the headless runner: every processor the process may use
      {1, 1, false, 0, 1, false, true},
      {0x3, 0x3, false, 1, 0x3, true, false},
      {0xFF, 0xFF, false, 0, 0xFF, true, false},
      {0xF, 0x3, false, 0, 0x3, true, false},   // never a processor the process may not use
      // the desktop program: the same up to three processors (idle priority
      // keeps the window responsive), then all but the lowest
      {1, 1, true, 0, 1, false, true},
      {0x3, 0x3, true, 0, 0x3, true, false},
      {0x7, 0x7, true, 0, 0x7, true, false},
      {0xF, 0xF, true, 1, 0xE, true, false},
      {0xFF, 0xF0, true, 0, 0xE0, true, false},
      {0x6, 0x6, true, 0, 0x6, true, false},     // processor 0 offline
  };
  for (const Case &c : cases) {
    TOptionEnvironment machine = Machine(c.system, c.process, c.language);
    // Machine leaves Desktop unset, so it is set here for each case.
    machine.Desktop = c.desktop;
    const auto options = TOptions::CreateDefaults(machine);
    EXPECT_EQ(options->GetInt("AffinityMask"), c.affinity) << c.system << " desktop " << c.desktop;
    EXPECT_EQ(options->GetBool("AlertOnAffinity"), c.alertOnAffinity) << c.system;
    EXPECT_EQ(options->GetBool("AlertOnMonoProcessor"), c.alertOnMono) << c.system;
    // The Language default follows the environment's language.
    EXPECT_EQ(options->GetInt("Language"), c.language);
  }
}

TEST(OptionsDefaults, LookupIgnoresLetterCaseAndUnknownNamesRaise) {
  auto options = TOptions::CreateDefaults(Machine(1, 1));
  // Any letter case finds the same parameter object, not a copy.
  EXPECT_EQ(&options->GetParameter("agentretry"), &options->GetParameter("AgentRetry"));
  EXPECT_EQ(options->GetInt("AGENTRETRY"), 3);
  options->SetParameter("agentRETRY", TOptionValue(std::int32_t{7}));
  EXPECT_EQ(options->GetInt("AgentRetry"), 7);
  // SetParameter changes the value only; the default stays 3.
  EXPECT_EQ(options->GetParameter("AgentRetry").Default, TOptionValue(std::int32_t{3}));

  // The empty name and a name with a space are unknown too. Get and Set both throw, and the
  // message repeats the name exactly as it was given.
  for (const std::string name : {"AgentRetries", "", "Agent Retry"}) {
    try {
      options->GetParameter(name);
      ADD_FAILURE() << "no exception for " << name;
    } catch (const EUnkonwnOptionParameter &error) {
      EXPECT_EQ(std::string(error.what()), name + " is not a parameter value.");
    }
    EXPECT_THROW(options->SetParameter(name, TOptionValue(true)), EUnkonwnOptionParameter);
  }
}

TEST(OptionsDefaults, KindMismatchIsRefused) {
  auto options = TOptions::CreateDefaults(Machine(1, 1));
  // Reading or writing through the wrong kind throws std::logic_error.
  EXPECT_THROW(options->GetBool("AgentRetry"), std::logic_error);
  EXPECT_THROW(options->GetInt("Version"), std::logic_error);
  EXPECT_THROW(options->GetString("ProxyUse"), std::logic_error);
  EXPECT_THROW(options->SetParameter("ProxyUse", TOptionValue(std::int32_t{1})), std::logic_error);
  // The refused write left ProxyUse at its default false.
  EXPECT_FALSE(options->GetBool("ProxyUse"));
}

TEST(OptionsEnvironment, FrenchLocaleNames) {
  struct Case {
    const char *name;
    bool french;
  };
  // A name counts as French when it begins with "fr" in any letter case and then ends or continues
  // with '_', '.' or '@'. That is why "fra", "fur_IT" and "de_FR" are not French.
  const Case cases[] = {{"fr", true},     {"fr_FR.UTF-8", true}, {"fr_CA", true},  {"fr_BE@euro", true},
                        {"FR_fr", true},  {"fr.UTF-8", true},    {"en_US", false}, {"C", false},
                        {"POSIX", false}, {"fra", false},        {"fur_IT", false}, {"", false},
                        {"f", false},     {"de_FR", false}};
  for (const Case &c : cases) EXPECT_EQ(IsFrenchLocaleName(c.name), c.french) << c.name;
}

TEST(OptionsEnvironment, LocaleVariablesInTheirOrder) {
  struct Case {
    const char *all, *messages, *lang;
    int language;
  };
  // LC_ALL is checked first, then LC_MESSAGES, then LANG, and the first non-empty one decides. "C"
  // in LC_ALL gives English even though French is set below it, while an empty LC_ALL is skipped.
  const Case cases[] = {
      {nullptr, nullptr, "fr_FR.UTF-8", 1}, {nullptr, "en_GB", "fr_FR", 0}, {"fr_CH", "en_GB", "en_US", 1},
      {"", "fr_FR", "en_US", 1},            {nullptr, nullptr, nullptr, 0}, {"C", "fr_FR", "fr_FR", 0},
  };
  const auto set = [](const char *variable, const char *value) {
    if (value) setenv(variable, value, 1);
    else unsetenv(variable);
  };
  // Restored at the end, so that other tests of this program see the caller's locale.
  std::optional<std::string> saved[3];
  const char *variables[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  // Only variables that are set are saved. A nullopt means the variable is unset again when the
  // test ends.
  for (int i = 0; i < 3; ++i)
    if (const char *value = std::getenv(variables[i])) saved[i] = value;
  for (const Case &c : cases) {
    set("LC_ALL", c.all);
    set("LC_MESSAGES", c.messages);
    set("LANG", c.lang);
    EXPECT_EQ(LanguageFromEnvironment(), c.language)
        << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-") << " " << (c.lang ? c.lang : "-");
  }
  // Also runs after failed expectations, because EXPECT does not leave the test.
  for (int i = 0; i < 3; ++i) set(variables[i], saved[i] ? saved[i]->c_str() : nullptr);
}

TEST(OptionsEnvironment, ExecutableFolderEndsWithSlashAndHoldsThisProgram) {
  // This is the folder of the running test program itself, so it must be absolute, end with a
  // slash, and lie under tests/.
  const std::string folder = ExecutableFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  EXPECT_EQ(folder.front(), '/');
  EXPECT_NE(folder.find("tests"), std::string::npos);  // the test programs live under tests/
}

}  // namespace
}  // namespace skimbolt
