/*
 * Builds the table of every stored setting, with its hive group and default, and computes the
 * defaults that depend on the machine or the user. The table is made on the first call to
 * OptionDefinitions and kept in a function-local static vector, which every later call shares as a
 * span. OptionGroupKey turns a definition's group into its hive key path. ComputeDefault swaps
 * each marked placeholder default for a value taken from a TOptionEnvironment or, for
 * AgentAdaptativeUse, from the already loaded AgentAdaptativeFactor, which the table lists first.
 */
#include "config/OptionDefinitions.h"

#include <string>
#include <vector>

#include "config/OptionKeys.h"

// The update descriptor address of this build (set by the build).
#ifndef SKIMBOLT_UPDATE_URL
#define SKIMBOLT_UPDATE_URL ""
#endif

namespace skimbolt {
namespace {

using G = TOptionGroup;
using C = TComputedDefault;

// The helper chosen fixes each setting's kind through the TOptionValue alternative it holds; a
// computed default must return the same kind, and ComputeDefault does.
TOptionDefinition Int(G group, std::string_view name, std::int32_t value, C computed = C::None) {
  return {group, name, TOptionValue(value), computed};
}
TOptionDefinition Bool(G group, std::string_view name, bool value, C computed = C::None) {
  return {group, name, TOptionValue(value), computed};
}
TOptionDefinition Str(G group, std::string_view name, std::string value, C computed = C::None) {
  return {group, name, TOptionValue(std::move(value)), computed};
}

// The table is a vector rather than a constant array because string defaults hold std::string.
// Entries are grouped by hive key in store order, and placeholders such as Language's 0 and
// FavoriteDir's empty text are replaced by ComputeDefault.
std::vector<TOptionDefinition> BuildDefinitions() {
  const G P = G::Product, W = G::Walking, E = G::Exploring, S = G::Scanning, D = G::Detecting;
  // AgentAdaptativeFactor (default 40) precedes AgentAdaptativeUse, whose computed default reads
  // the factor's loaded value: with 40 the switch defaults to true, and with 0 to false.
  return {
      // Product key.
      Bool(P, "ExtendedErrors", true),
      Bool(P, "CheckForAlert", true),
      Int(P, "Language", 0, C::Language),
      Bool(P, "GroupedViews", true),
      Int(P, "ColorScheme", 0),
      Int(P, "HintMode", 0),
      Bool(P, "ResultShowBox", true),
      Int(P, "FormatCompleteDate", 0),
      Bool(P, "AutoOpenSession", false),
      Bool(P, "ShowDateSession", true),
      Bool(P, "AddToMRU", false),
      Bool(P, "AlertOnDataFormat", true),
      Bool(P, "AlertOnPastedDatas", true),
      Int(P, "OpenWarningMode", 0),
      Int(P, "SaveWarningMode", 0),
      Str(P, "FavoriteDir", "", C::ExecutableFolder),
      Bool(P, "AlertOnDeletion", true),
      Bool(P, "TryToCorrectVORX", true),
      Bool(P, "AlertOnCorrectVORX", true),
      Bool(P, "AlertOnIncompleteImport", true),
      Bool(P, "AlertOnMultiSite", true),
      Bool(P, "AlertOnRuleDeletion", true),
      Bool(P, "CreateDisabled", true),
      Bool(P, "DuplicateDisabled", true),
      Int(P, "LoggingVerbose", 1),
      Bool(P, "LoggingShowBox", true),
      Bool(P, "LoggingAdaptBox", true),
      Int(P, "AffinityMask", 1, C::AffinityMask),
      Bool(P, "AlertOnAffinity", false, C::SeveralProcessors),
      Bool(P, "AlertOnMonoProcessor", true, C::SingleProcessor),
      Bool(P, "AlertOnThreads", true),
      Int(P, "AlertOnThreadsMax", 50),
      Bool(P, "ThreadsForce", false),
      Int(P, "ThreadsMax", 25),
      Bool(P, "ThreadsBooster", true),
      Bool(P, "AutoUpdate", true),
      Int(P, "AutoUpdateRT", 10),
      Str(P, "Version", "first launch"),
      Str(P, "UpdateDescriptorURL", SKIMBOLT_UPDATE_URL),
      Int(P, "UpdateMaxSizeMB", 512),
      Str(P, "UpdateCAFile", ""),  // "": the system's trust store checks the update server
      // The desktop program's walk journals of ended walks: kept this many
      // days, and no more than this many.
      Int(P, "JournalKeepDays", 30),
      Int(P, "JournalKeepCount", 20),
      // Text and template exports begin with a UTF-8 byte-order mark.
      Bool(P, "ExportByteOrderMark", false),
      Bool(P, "ProxyUse", false),
      Bool(P, "ProxyBasicAuthentication", false),
      Str(P, "ProxyPassword", ""),
      Str(P, "ProxyServer", ""),
      Str(P, "ProxyUserName", ""),
      Int(P, "ProxyPort", 8080),
      // Walking options.
      Int(W, "AgentReadTimeOut", 5000),
      Int(W, "AgentMaxPause", 10000),
      Int(W, "AgentRetry", 3),
      Bool(W, "AgentFurtiveMode", false),
      Int(W, "AgentSpeedFactor", 2),
      Bool(W, "AgentHumanBehaviour", false),
      Int(W, "AgentHumanMaxWait", 6000),
      Int(W, "AgentAdaptativeFactor", 40),
      Bool(W, "AgentAdaptativeUse", true, C::AdaptativeFactorUsed),
      Bool(W, "AgentCookiesManagerUse", true),
      Bool(W, "SiteSlow", true),
      Bool(W, "SiteSlowAdapt", true),
      Int(W, "SiteSlowAdaptMaxFactor", 3),
      Bool(W, "AgentHandleRedirects", true),
      Int(W, "AgentMaxRedirects", 20),
      Bool(W, "AgentHandleScriptedRedirects", true),
      Bool(W, "AgentHandleMetaRedirects", true),
      Bool(W, "AgentHandleFrames", true),
      Bool(W, "AgentHandleCDATA", false),
      Bool(W, "AgentHandleSSL", true),
      Bool(W, "AgentVerifyCertificates", false),  // secured sites' certificates are taken as they come
      Bool(W, "AgentHandleXML", false),
      Bool(W, "AgentHandleCompressed", true),
      Bool(W, "AgentForceEncode", true),
      // Limits of one request, whatever the server sends.
      Int(W, "AgentMaxRequestTime", 120),   // s, the whole request
      Int(W, "AgentMaxCookies", 300),       // cookies kept for one site
      Int(W, "AgentMaxHeaderSize", 256),    // KiB, the header block of one answer
      Int(W, "WalkerDefaultMaxSite", 20),
      Int(W, "WalkerDefaultDepthSite", 2),
      Int(W, "WalkerAllowedMaxSite", 100),
      Int(W, "WalkerAllowedDepthSite", 10),
      Bool(W, "WalkerUseBlackList", true),
      Bool(W, "WalkerNoEvasion", false),
      // Exploring options.
      Int(E, "WalkerDefaultMaxPage", 20),
      Int(E, "WalkerDefaultDepthPage", 2),
      Int(E, "WalkerAllowedMaxPage", 100),
      Int(E, "WalkerAllowedDepthPage", 10),
      // Scanning options.
      Int(S, "ScannerLinkIEMode", 0),
      Int(S, "ScannerMailIEMode", 0),
      Bool(S, "ScannerPreClean", true),
      Bool(S, "ScannerLimitSize", true),
      Int(S, "ScannerMaxSize", 200),
      Bool(S, "ScannerExtensionFilter", true),
      Bool(S, "ScannerLimitMimeType", true),
      // Detecting options.
      Int(D, "FinderMailIEMode", 2),
      Int(D, "FinderIMIEMode", 0),
      Int(D, "FinderURLIEMode", 0),
      Bool(D, "FinderMailTo", true),
      Bool(D, "FinderIMPresence", true),
      Bool(D, "FinderSource", false),
      Bool(D, "Clean", true),
      Bool(D, "Substitute", true),
      Bool(D, "Decode", true),
      Bool(D, "ExtraCar", true),
      Bool(D, "Supress", true),
      Bool(D, "Validate", false),
      Bool(D, "AntiPoisonerUse", true),
      Int(D, "AntiPoisonerLimit", 150),
      Str(D, "AcceptedPrototypes", "all"),
      Str(D, "AcceptedTypes", "all"),
  };
}

}  // namespace

// Initialized once on the first call, even when threads race to it, and kept until program exit,
// so the returned span never dangles.
std::span<const TOptionDefinition> OptionDefinitions() {
  static const std::vector<TOptionDefinition> definitions = BuildDefinitions();
  return definitions;
}

std::string_view OptionGroupKey(TOptionGroup group) {
  switch (group) {
    case G::Product: return kProductKey;
    case G::Walking: return kWalkingOptionsKey;
    case G::Exploring: return kExploringOptionsKey;
    case G::Scanning: return kScanningOptionsKey;
    case G::Detecting: return kDetectingOptionsKey;
  }
  // Reached only for a value outside the enumerators; such a group falls back to the product key.
  return kProductKey;
}

// A switch on the computed kind: None returns the table default unchanged, and every other case
// builds a fresh value of the same kind from the environment or the factor.
TOptionValue ComputeDefault(const TOptionDefinition &definition, const TOptionEnvironment &environment,
                            std::int32_t adaptativeFactor) {
  switch (definition.Computed) {
    case C::None: return definition.Default;
    case C::Language: return TOptionValue(std::int32_t{environment.Language});
    case C::ExecutableFolder: return TOptionValue(environment.ExecutableFolder);
    // The unsigned mask is stored as a 32-bit signed integer; a desktop environment with process
    // mask 0b1111 gives 0b1110, that is 14.
    case C::AffinityMask:
      return TOptionValue(static_cast<std::int32_t>(DefaultWalkerAffinity(environment)));
    case C::SeveralProcessors: return TOptionValue(environment.Masks.MoreThanOneProcessor());
    case C::SingleProcessor: return TOptionValue(environment.Masks.SingleProcessor());
    // A factor of 40 gives true; 0 or a negative factor gives false.
    case C::AdaptativeFactorUsed: return TOptionValue(adaptativeFactor > 0);
  }
  // Reached only for a Computed value outside the enumerators, which keeps the table default.
  return definition.Default;
}

}  // namespace skimbolt
