/*
 * Checks the table of dialog controls against the option store, and checks the dialog model that
 * carries values between the two. Each model test builds a default store for a fixed processor
 * layout and fills a model from it with FilledModel. It then edits the model through its setters
 * and check lists, calls Apply or a reset method on the store, and reads the store back. The
 * catalog language is set through a free function and outlives a test, so the language tests set
 * English before and after.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "catalog/MessageCatalog.h"
#include "config/OptionControls.h"
#include "config/Options.h"
#include "config/OptionsDialogModel.h"

using namespace skimbolt;

namespace {

// Builds an environment whose processor masks are marked known, so defaults that depend on the
// processor layout come from these masks. Machine(3, 3) has two processor bits set, both usable by
// the process.
TOptionEnvironment Machine(std::uint32_t system, std::uint32_t process) {
  TOptionEnvironment environment;
  environment.Masks.System = system;
  environment.Masks.Process = process;
  environment.Masks.Known = true;
  return environment;
}

// Fills a model from the store with no type-entry source and with TLS on unless told otherwise.
// The default masks are empty, so tests that look at processor boxes pass their own.
TOptionsDialogModel FilledModel(const TOptions &options, TProcessorMasks masks = {}, bool tls = true) {
  TOptionsDialogModel model(masks, tls, TOptionsDialogModel::TypeEntries(nullptr));
  model.Fill(options);
  return model;
}

}  // namespace

// For each control, its key must name a stored setting, appear at most once per page, sit on a
// page from 1 to 16, and edit a setting of matching kind. Check boxes edit booleans, text fields
// and check lists edit strings, and every other kind edits integers.
TEST(OptionControls, EveryControlEditsASettingOfItsKindWhoseDefaultIsInRange) {
  const auto options = TOptions::CreateDefaults(Machine(3, 3));
  std::set<std::pair<int, std::string>> seen;
  for (const TOptionControl &control : OptionControls()) {
    SCOPED_TRACE(std::string(control.Key));
    const TOptionParameter *parameter = options->FindParameter(control.Key);
    ASSERT_NE(parameter, nullptr);
    // The set holds page and key pairs, and insert returns false on a repeat, so one key may show
    // on several pages but never twice on one page.
    EXPECT_TRUE(seen.insert({control.Page, std::string(control.Key)}).second) << "twice on one page";
    EXPECT_TRUE(control.Page >= 1 && control.Page <= 16);
    switch (control.Kind) {
      case TOptionControlKind::Check: EXPECT_EQ(parameter->Kind(), TOptionKind::Boolean); break;
      case TOptionControlKind::Text:
      case TOptionControlKind::CheckList: EXPECT_EQ(parameter->Kind(), TOptionKind::String); break;
      default: EXPECT_EQ(parameter->Kind(), TOptionKind::Integer); break;
    }
    if (control.Kind == TOptionControlKind::Choice) {
      // A choice control's range starts at 0, so a Max of 2 needs three choice ids.
      EXPECT_EQ(control.Max + 1, static_cast<int>(control.ChoiceIds.size()));
    }
    // Only integer settings have a range to check. std::get would throw if an integer setting held
    // another alternative.
    if (parameter->Kind() == TOptionKind::Integer) {
      const auto value = std::get<std::int32_t>(parameter->Default);
      EXPECT_EQ(ClampOptionValue(control.Key, value), value) << "default outside the control's range";
    }
    if (!control.Mirror.empty()) {
      // A control with a mirror may only name its own key there.
      EXPECT_EQ(control.Mirror, control.Key);
    }
  }
}

TEST(OptionControls, ValuesAreClampedToTheControlsRanges) {
  // Each case is a key, an input and the expected result. ThreadsMax is held to 5..200 and
  // ColorScheme to 0..2, and a key with no control comes back unchanged.
  const std::tuple<const char *, std::int32_t, std::int32_t> cases[] = {
      {"ThreadsMax", 1, 5},        {"ThreadsMax", 900, 200},     {"AgentReadTimeOut", 0, 1000},
      {"ColorScheme", 7, 2},       {"ColorScheme", -1, 0},       {"ScannerMaxSize", 5000, 2000},
      {"AntiPoisonerLimit", 5, 10}, {"WalkerAllowedMaxPage", 50, 50}, {"AgentAdaptativeFactor", 99, 60},
      {"NotAControl", 12345, 12345},
  };
  for (const auto &[key, value, clamped] : cases) EXPECT_EQ(ClampOptionValue(key, value), clamped) << key << " " << value;
}

TEST(OptionsDialogModel, ApplyStoresEveryControlAndTheComposedSettings) {
  SetCurrentLanguage(kEnglish);
  const auto options = TOptions::CreateDefaults(Machine(3, 3));
  // The masks match Machine(3, 3), so both processor boxes exist in the model.
  TOptionsDialogModel model = FilledModel(*options, {3, 3, true});

  // As the checks below show, choice 2 is stored as adaptive use on with a factor of 40, and
  // choice 0 as use off with a factor of 0.
  model.SetAdaptiveChoice(2);
  // Box 0 checked and box 1 unchecked compose AffinityMask 1, which is bit 0 alone.
  model.SetProcessor(0, true);
  model.SetProcessor(1, false);
  model.SetNumber("ThreadsMax", 1);  // below the range
  model.SetChecked("Clean", false);
  // With every prototype checked, the stored string is the word all rather than a list. With none
  // checked, it is empty.
  for (auto &entry : model.CheckList("AcceptedPrototypes")) entry.Checked = true;
  for (auto &entry : model.CheckList("AcceptedTypes")) entry.Checked = false;
  // With only entry 1 of the type list checked, the stored string is that entry's name alone.
  model.CheckList("AcceptedTypes")[1].Checked = true;
  // Port text holding a non-digit is refused with false. The valid text set afterwards is the one
  // Apply stores.
  EXPECT_FALSE(model.SetPortText("80a"));
  EXPECT_TRUE(model.SetPortText("3128"));
  const TOptionsApplyResult applied = model.Apply(*options);

  EXPECT_FALSE(applied.LanguageChanged);
  EXPECT_TRUE(options->GetBool("AgentAdaptativeUse"));
  EXPECT_EQ(options->GetInt("AgentAdaptativeFactor"), 40);
  EXPECT_EQ(options->GetInt("AffinityMask"), 1);
  EXPECT_EQ(options->GetInt("ThreadsMax"), 5);
  EXPECT_FALSE(options->GetBool("Clean"));
  EXPECT_EQ(options->GetString("AcceptedPrototypes"), "all");
  EXPECT_EQ(options->GetString("AcceptedTypes"), "unknown");
  EXPECT_EQ(options->GetInt("ProxyPort"), 3128);

  // A second Apply on the same store shows that the off cases overwrite what the first Apply
  // stored.
  model.SetAdaptiveChoice(0);
  for (auto &entry : model.CheckList("AcceptedPrototypes")) entry.Checked = false;
  model.Apply(*options);
  EXPECT_FALSE(options->GetBool("AgentAdaptativeUse"));
  EXPECT_EQ(options->GetInt("AgentAdaptativeFactor"), 0);
  EXPECT_EQ(options->GetString("AcceptedPrototypes"), "");

  // Filled again from the store, the model shows what was stored.
  TOptionsDialogModel again = FilledModel(*options, {3, 3, true});
  // The stored factor 0 maps back to choice 0, and the stored affinity mask 1 maps back to box 0
  // on and box 1 off.
  EXPECT_EQ(again.AdaptiveChoice(), 0);
  EXPECT_TRUE(again.Processor(0));
  EXPECT_FALSE(again.Processor(1));
  EXPECT_EQ(again.Text("ProxyPort"), "3128");
  EXPECT_TRUE(again.CheckList("AcceptedTypes")[1].Checked);
  EXPECT_FALSE(again.CheckList("AcceptedTypes")[0].Checked);
}

TEST(OptionsDialogModel, LanguageSwitchesOnApply) {
  SetCurrentLanguage(kEnglish);
  const auto options = TOptions::CreateDefaults(Machine(1, 1));
  TOptionsDialogModel model = FilledModel(*options);
  // Language value 1 is French in the catalog. Apply switches the catalog at once and reports the
  // change.
  model.SetNumber("Language", 1);
  EXPECT_TRUE(model.Apply(*options).LanguageChanged);
  EXPECT_EQ(CurrentLanguage(), kFrench);
  EXPECT_EQ(options->GetInt("Language"), 1);
  SetCurrentLanguage(kEnglish);
}

// The process mask 2 lacks bit 0, and TLS is off, so the settings that need either are disabled.
TEST(OptionsDialogModel, EnablingRules) {
  const auto options = TOptions::CreateDefaults(Machine(3, 2));
  TOptionsDialogModel model = FilledModel(*options, {3, 2, true}, false);
  // Looks a control up by both key and page, since one key can sit on several pages. A pair that
  // matches no control fails the test.
  const auto enabled = [&](std::string_view key, int page) {
    for (const TOptionControl &control : OptionControls())
      if (control.Key == key && control.Page == page) return model.Enabled(control);
    ADD_FAILURE() << key;
    return false;
  };
  // With two system processors and only one usable by the process, ThreadsBooster is disabled
  // while the affinity alert stays enabled.
  EXPECT_FALSE(enabled("ThreadsBooster", 3));
  EXPECT_TRUE(enabled("AlertOnAffinity", 3));
  EXPECT_FALSE(enabled("AgentHandleSSL", 7));
  EXPECT_FALSE(enabled("AgentVerifyCertificates", 5));  // on the connection page, and needs TLS
  EXPECT_TRUE(enabled("GroupedViews", 1));
  EXPECT_FALSE(model.ProcessorEnabled(0));
  EXPECT_TRUE(model.ProcessorEnabled(1));

  // The proxy server and port fields follow the ProxyUse check box.
  model.SetChecked("ProxyUse", false);
  EXPECT_FALSE(enabled("ProxyServer", 5));
  model.SetChecked("ProxyUse", true);
  EXPECT_TRUE(enabled("ProxyPort", 5));

  // SiteSlowAdaptMaxFactor needs both SiteSlow and SiteSlowAdapt checked.
  model.SetChecked("SiteSlow", true);
  model.SetChecked("SiteSlowAdapt", true);
  EXPECT_TRUE(enabled("SiteSlowAdaptMaxFactor", 6));
  model.SetChecked("SiteSlow", false);  // unchecks its follower too
  EXPECT_FALSE(model.Checked("SiteSlowAdapt"));
  EXPECT_FALSE(enabled("SiteSlowAdapt", 6));
  EXPECT_FALSE(enabled("SiteSlowAdaptMaxFactor", 6));

  // With AntiPoisonerUse off, the limit is disabled on both pages that show it.
  model.SetChecked("AntiPoisonerUse", false);
  EXPECT_FALSE(enabled("AntiPoisonerLimit", 11));
  EXPECT_FALSE(enabled("AntiPoisonerLimit", 14));

  // Turning CheckForAlert off disables the alert boxes and also the reset-notifications action.
  model.SetChecked("CheckForAlert", false);
  EXPECT_FALSE(enabled("AlertOnDataFormat", 12));
  EXPECT_FALSE(model.ResetNotificationsEnabled());
}

TEST(OptionsDialogModel, ResetOptionsAndNotifications) {
  // Runs once with one processor and once with two, because some alert defaults depend on the
  // processor count.
  for (const std::uint32_t system : {1u, 3u}) {
    SCOPED_TRACE(system);
    SetCurrentLanguage(kEnglish);
    const auto options = TOptions::CreateDefaults(Machine(system, system));
    TOptionsDialogModel model = FilledModel(*options, {system, system, true});
    // The store is changed after Fill, so the checks show that the resets act on the store passed
    // in.
    options->SetParameter("ThreadsMax", std::int32_t{77});
    options->SetParameter("AffinityMask", std::int32_t{0});
    options->SetParameter("AlertOnMultiSite", false);
    for (const char *key : {"AlertOnDeletion", "AlertOnThreads", "AlertOnPastedDatas", "AlertOnAffinity",
                            "AlertOnMonoProcessor"})
      options->SetParameter(key, false);

    // Only the notification alerts return to their defaults. AlertOnMultiSite and ThreadsMax keep
    // their changed values.
    model.ResetNotifications(*options);
    EXPECT_TRUE(options->GetBool("AlertOnDeletion"));
    EXPECT_TRUE(options->GetBool("AlertOnPastedDatas"));
    // The affinity alert defaults to on only with two processors, and the single-processor alert
    // only with one.
    EXPECT_EQ(options->GetBool("AlertOnAffinity"), system == 3);
    EXPECT_EQ(options->GetBool("AlertOnMonoProcessor"), system == 1);
    EXPECT_FALSE(options->GetBool("AlertOnMultiSite"));
    EXPECT_EQ(options->GetInt("ThreadsMax"), 77);

    // ResetOptions restores every setting, including ThreadsMax to 25 and AlertOnMultiSite to
    // true.
    model.ResetOptions(*options);
    EXPECT_EQ(options->GetInt("ThreadsMax"), 25);
    // AffinityMask returns to its machine-derived default, which is non-zero for both masks.
    EXPECT_EQ(options->GetParameter("AffinityMask").Value, options->GetParameter("AffinityMask").Default);
    EXPECT_NE(options->GetInt("AffinityMask"), 0);
    EXPECT_TRUE(options->GetBool("AlertOnMultiSite"));
  }
}
