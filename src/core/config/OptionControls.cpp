/*
 * Holds the options dialog's control table as constant data and answers lookups on it. Small
 * constexpr helpers fill in each control kind's fixed fields (check boxes 0..1, choices
 * 0..entries-1, text-like controls 0..0), and kControls lists the controls page by page.
 * OptionControls exposes the whole table, and FindOptionControl finds a control by its setting's
 * key. ClampOptionValue uses that lookup to bound a value by the control's range. Nothing here is
 * mutable, so the calls need no order.
 */
#include "config/OptionControls.h"

#include <algorithm>
#include <array>

#include "catalog/MessageIds.h"
#include "platform/AsciiText.h"

namespace skimbolt {

namespace {

using K = TOptionControlKind;

// Only the length matters to the range: two entries make Language's choice 0..1.
constexpr int kLanguages[] = {0, 0};  // "English", "Français": written in their own language
constexpr int kSchemes[] = {msg::Blue, msg::Silver, msg::Black};
constexpr int kHints[] = {msg::ShowDescriptionsInTips, msg::DoNotShowFunctionality, msg::DoNotShowScreen};
// Four entries make FormatCompleteDate 0..3; the zeros hold no catalog id.
constexpr int kDateFormats[] = {0, 0, 0, 0};  // the current date in each format, made at run time
constexpr int kVerbose[] = {msg::NoLogging, msg::StandardLogging, msg::DebugMode};
constexpr int kAdaptive[] = {msg::DontActivateAdaptiveMethod, msg::ActivateSlowModeAdapt,
                             msg::ActivateStandardModeAdapt, msg::ActivateFastModeAdapt};
// ScannerLinkIEMode and ScannerMailIEMode both use this list, so both range 0..2.
constexpr int kScanModes[] = {msg::AllPages, msg::OnlyPagesMatchInclusion, msg::OnlyPagesDontMatch};
constexpr int kMailModes[] = {msg::AllMails, msg::OnlyMailsMatchInclusion, msg::OnlyMailsDontMatch};
// Its first entry shares msg::ShowDialogBox with kSaveModes, so both choices open with the same
// caption.
constexpr int kOpenModes[] = {msg::ShowDialogBox, msg::OverrideProductMiscSettings, msg::IgnoreMiscSettingsPresent};
constexpr int kSaveModes[] = {msg::ShowDialogBox, msg::SaveMiscSettingsSite, msg::SaveOnlySiteData};
constexpr int kImModes[] = {msg::AllIMs, msg::OnlyIMsMatchInclusion, msg::OnlyIMsDontMatch};
constexpr int kUrlModes[] = {msg::AllURLs, msg::OnlyURLsMatchInclusion, msg::OnlyURLsDontMatch};

// A check box is ranged 0..1 with step 1 and no choices; enabledBy and mirror default to empty
// views, meaning none.
constexpr TOptionControl Check(int page, std::string_view key, int caption, std::string_view enabledBy = {},
                               std::string_view mirror = {}) {
  return {page, K::Check, key, caption, 0, 1, 1, {}, enabledBy, mirror};
}
// The step defaults to 1; it is stored, but ClampOptionValue does not round to it.
constexpr TOptionControl Spin(int page, std::string_view key, int caption, std::int32_t min, std::int32_t max,
                              std::int32_t step = 1, std::string_view enabledBy = {}) {
  return {page, K::Spin, key, caption, min, max, step, {}, enabledBy, {}};
}
// A slider always steps by 1 and never mirrors another control.
constexpr TOptionControl Slider(int page, std::string_view key, int caption, std::int32_t min, std::int32_t max,
                                std::string_view enabledBy = {}) {
  return {page, K::Slider, key, caption, min, max, 1, {}, enabledBy, {}};
}
// The entry count N sets the range: kSchemes' three ids give Min 0, Max 2. The span points at the
// namespace-scope array, which lives as long as the table.
template <std::size_t N>
constexpr TOptionControl Choice(int page, std::string_view key, int caption, const int (&ids)[N]) {
  return {page, K::Choice, key, caption, 0, static_cast<std::int32_t>(N) - 1, 1, std::span<const int>(ids), {}, {}};
}
// The range is left 0..0 because ClampOptionValue never clamps the kinds built here (text, port,
// check list, processors).
constexpr TOptionControl Other(int page, K kind, std::string_view key, int caption, std::string_view enabledBy = {}) {
  return {page, kind, key, caption, 0, 0, 1, {}, enabledBy, {}};
}

// The order is the dialog's order, not page number: page 16's entry sits between pages 12 and 13.
// ExtraCar, Clean, Decode, AntiPoisonerUse and AntiPoisonerLimit appear on both pages 11 and 14,
// and FindOptionControl returns the page 11 entry. The two AntiPoisonerLimit spins share the
// 10..500 range, so clamping does not depend on which one is found. EnabledBy may name a check box
// on another page: AlertOnDataFormat on page 12 names CheckForAlert on page 1. The adaptive entry
// is written out in full because no helper takes a kind together with a choice list.
constexpr std::array kControls = {
    // 1 View
    Choice(1, "Language", msg::Language, kLanguages),
    Choice(1, "ColorScheme", msg::ColorScheme, kSchemes),
    Choice(1, "HintMode", msg::ScreenTipType, kHints),
    Check(1, "GroupedViews", msg::GroupItemsListViews),
    Check(1, "ExtendedErrors", msg::ShowErrorsExtendedFormat),
    Choice(1, "FormatCompleteDate", msg::CompleteDateFormat, kDateFormats),
    Check(1, "CheckForAlert", msg::CheckDisplayingNextTime),
    // 2 Activity
    Choice(2, "LoggingVerbose", msg::LoggingVerboseLevel, kVerbose),
    Check(2, "LoggingShowBox", msg::ShowLoggingPanel),
    Check(2, "LoggingAdaptBox", msg::ApplySelectedColorScheme),
    // 3 Resources
    Other(3, K::Processors, "AffinityMask", msg::AffinityProcessors),
    Check(3, "AlertOnAffinity", msg::WarnUnreasonableAffinity),
    Spin(3, "ThreadsMax", msg::MaxNumberThreads, 5, 200),
    Check(3, "ThreadsForce", msg::ForceTermination),
    Check(3, "ThreadsBooster", msg::BoosterActivation),
    Check(3, "AlertOnThreads", msg::WarnUnreasonableThreads),
    // 4 the product
    Check(4, "AutoUpdate", msg::VerifyWhenLaunching),
    Spin(4, "AutoUpdateRT", msg::RestartAfterSeconds, 5, 30),
    // 5 Network
    Check(5, "ProxyUse", msg::UseProxyServerAccess),
    Check(5, "ProxyBasicAuthentication", msg::BasicAuthentication, "ProxyUse"),
    Other(5, K::Text, "ProxyServer", msg::Host, "ProxyUse"),
    Other(5, K::Port, "ProxyPort", msg::Port, "ProxyUse"),
    Other(5, K::Text, "ProxyUserName", msg::UserName, "ProxyUse"),
    Other(5, K::Text, "ProxyPassword", msg::Password, "ProxyUse"),
    Check(5, "AgentVerifyCertificates", msg::VerifyCertificatesSecuredSites),
    // 6 Web agent
    Spin(6, "AgentReadTimeOut", msg::HttpTimeoutMs, 1000, 20000, 1000),
    Spin(6, "AgentMaxPause", msg::MaxPauseMs, 100, 20000, 100),
    Spin(6, "AgentRetry", msg::RetriesError, 0, 20),
    Check(6, "AgentFurtiveMode", msg::FurtiveMode),
    Slider(6, "AgentSpeedFactor", msg::Aggressiveness, 0, 10),
    Check(6, "AgentHumanBehaviour", msg::SimulateHumanBehaviour),
    Spin(6, "AgentHumanMaxWait", msg::ButDontWaitMore, 1000, 20000, 1000, "AgentHumanBehaviour"),
    TOptionControl{
        6, K::Adaptive, "AgentAdaptativeFactor", msg::AdaptiveMethod, 0, 3, 1, std::span<const int>(kAdaptive), {}, {}},
    Check(6, "AgentCookiesManagerUse", msg::ActivateCookiesManager),
    Check(6, "SiteSlow", msg::AcceptSitesDegradedResponse),
    Check(6, "SiteSlowAdapt", msg::AdaptAgentActivitySites, "SiteSlow"),
    Slider(6, "SiteSlowAdaptMaxFactor", msg::AdaptationFactor, 1, 10, "SiteSlowAdapt"),
    // 7 Technologies
    Check(7, "AgentHandleRedirects", msg::HTTPRedirectsSupport),
    Spin(7, "AgentMaxRedirects", msg::MaxBounces, 1, 40, 1, "AgentHandleRedirects"),
    Check(7, "AgentHandleScriptedRedirects", msg::ScriptedRedirectsSupport),
    Check(7, "AgentHandleMetaRedirects", msg::MetaRefreshRedirectsSupport),
    Check(7, "AgentHandleFrames", msg::FramesIframesSupport),
    Check(7, "AgentHandleCDATA", msg::CdataFieldsSupport),
    Check(7, "AgentHandleXML", msg::XMLFeedsRssAtom),
    Check(7, "AgentHandleSSL", msg::SecureSitesSupportSSL),
    Check(7, "AgentHandleCompressed", msg::CompressedSitesSupport),
    Check(7, "AgentForceEncode", msg::ForceHTTPRequestParameters),
    // 8 Walking
    Spin(8, "WalkerDefaultDepthSite", msg::SiteDefaultDepth, 1, 10),
    Spin(8, "WalkerDefaultMaxSite", msg::SiteDefaultWidth, 1, 100, 5),
    Spin(8, "WalkerAllowedDepthSite", msg::SiteMaxDepth, 5, 20),
    Spin(8, "WalkerAllowedMaxSite", msg::SiteMaxWidth, 1, 10000, 10),
    Check(8, "WalkerNoEvasion", msg::AntiEvasionMode),
    Check(8, "WalkerUseBlackList", msg::UseBlackList),
    // 9 Exploring
    Spin(9, "WalkerDefaultDepthPage", msg::PageDefaultDepth, 1, 10),
    Spin(9, "WalkerDefaultMaxPage", msg::PageDefaultWidth, 1, 100, 5),
    Spin(9, "WalkerAllowedDepthPage", msg::PageMaxDepth, 5, 20),
    Spin(9, "WalkerAllowedMaxPage", msg::PageMaxWidth, 1, 10000, 10),
    // 10 Scanning
    Choice(10, "ScannerLinkIEMode", msg::SearchLinks, kScanModes),
    Choice(10, "ScannerMailIEMode", msg::AnalyzeCollect, kScanModes),
    Check(10, "ScannerPreClean", msg::PreemptiveCleaning),
    Check(10, "ScannerLimitSize", msg::ExcludeLargeDocuments),
    Spin(10, "ScannerMaxSize", msg::MaxSizeKB, 5, 2000, 5, "ScannerLimitSize"),
    Check(10, "ScannerLimitMimeType", msg::FilterMediaType),
    Check(10, "ScannerExtensionFilter", msg::FilterExtension),
    // 11 Collecting mails
    Choice(11, "FinderMailIEMode", msg::Collect, kMailModes),
    Check(11, "FinderMailTo", msg::ScanMAILTOFields),
    Check(11, "FinderSource", msg::ScanHTMLSource),
    Check(11, "Supress", msg::EraseAntispamNoise),
    Check(11, "ExtraCar", msg::CleanEntitiesErrors, {}, "ExtraCar"),
    Check(11, "Substitute", msg::DOTMatching),
    Check(11, "Clean", msg::CleanCharacters, {}, "Clean"),
    Check(11, "Decode", msg::TryDecode, {}, "Decode"),
    Check(11, "Validate", msg::ValidateAgainstRFC822),
    Check(11, "AntiPoisonerUse", msg::ActivateProtection, {}, "AntiPoisonerUse"),
    Spin(11, "AntiPoisonerLimit", msg::MaxNumberMailsBefore, 10, 500, 1, "AntiPoisonerUse"),
    // 12 Sessions
    Check(12, "AutoOpenSession", msg::AutoOpenLastUsed),
    Check(12, "ShowDateSession", msg::ShowCompleteDateRecent),
    Check(12, "AlertOnDataFormat", msg::NotifyIncompatibleFormatCopy, "CheckForAlert"),
    Check(12, "AddToMRU", msg::IncludeAddedSessionsRecent),
    Choice(12, "OpenWarningMode", msg::WhenOpeningSessionFile, kOpenModes),
    Choice(12, "SaveWarningMode", msg::WhenSavingSessionFile, kSaveModes),
    Check(12, "AlertOnDeletion", msg::ConfirmDeletion),
    Check(12, "TryToCorrectVORX", msg::TryRecoverLoadCorrupted),
    Check(12, "AlertOnCorrectVORX", msg::GiveDetailsRecoveryResult),
    Check(12, "AlertOnIncompleteImport", msg::NotifyIncompleteImports),
    Check(12, "AlertOnMultiSite", msg::NotifyMultiSitesSetting),
    // 16 Exports
    Check(16, "ExportByteOrderMark", msg::BeginTextTemplateExports),
    // 13 Rules
    Check(13, "AlertOnRuleDeletion", msg::ConfirmRuleDeletion),
    Check(13, "CreateDisabled", msg::CreateRulesDisabledState),
    Check(13, "DuplicateDisabled", msg::DisableNewRuleWhen),
    // 14 Collecting IMs
    Choice(14, "FinderIMIEMode", msg::Collect, kImModes),
    Check(14, "FinderIMPresence", msg::CollectPresenceInformationToo),
    Check(14, "ExtraCar", msg::CleanEntitiesErrors, {}, "ExtraCar"),
    Check(14, "Clean", msg::CleanCharacters, {}, "Clean"),
    Check(14, "Decode", msg::TryDecode, {}, "Decode"),
    Check(14, "AntiPoisonerUse", msg::ActivateProtection, {}, "AntiPoisonerUse"),
    Spin(14, "AntiPoisonerLimit", msg::MaxNumberIMsBefore, 10, 500, 1, "AntiPoisonerUse"),
    // 15 Collecting URLs
    Choice(15, "FinderURLIEMode", msg::Collect, kUrlModes),
    Other(15, K::CheckList, "AcceptedPrototypes", msg::AcceptFollowingProtocols),
    Other(15, K::CheckList, "AcceptedTypes", msg::AcceptFollowingTypes),
};

}  // namespace

// The std::array converts to a span over the whole table, which stays valid for the program's
// lifetime because the array is static.
std::span<const TOptionControl> OptionControls() { return kControls; }

// A linear scan in table order with an ASCII case-insensitive compare, so "threadsmax" finds
// ThreadsMax; a key that appears on two pages yields its first entry.
const TOptionControl *FindOptionControl(std::string_view key) {
  for (const TOptionControl &control : kControls)
    if (EqualsNoCaseAscii(control.Key, key)) return &control;
  return nullptr;
}

// Unknown keys pass through unchanged. Ranged kinds clamp to Min..Max: ThreadsMax 300 becomes 200,
// and 2 becomes 5. The step is not applied, so AgentReadTimeOut 1500 stays 1500.
std::int32_t ClampOptionValue(std::string_view key, std::int32_t value) {
  const TOptionControl *control = FindOptionControl(key);
  if (!control) return value;
  switch (control->Kind) {
    case K::Spin:
    case K::Slider:
    case K::Choice:
      return std::clamp(value, control->Min, control->Max);
    // The adaptive control bounds its value by 0..60 rather than its 0..3 table range, so the
    // stored default of 40 is kept and 75 becomes 60.
    case K::Adaptive:
      return std::clamp(value, 0, 3 * 20);
    case K::Check:
    case K::Text:
    case K::Port:
    case K::CheckList:
    // These kinds hold unranged values (flags, text, masks) and fall through to return the value
    // as given.
    case K::Processors:
      break;
  }
  return value;
}

}  // namespace skimbolt
