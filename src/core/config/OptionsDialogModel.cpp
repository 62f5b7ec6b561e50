/*
 * Backs the options dialog with an editable copy of the settings. Check boxes, numbers and texts
 * live in maps keyed by the lower-cased setting name, alongside protocol and type check lists, a
 * 16-bit processor mask and an adaptive-speed choice. Fill copies values from a TOptions through
 * the OptionControls() table, and the Set methods edit the copy. Apply writes the copy back
 * through SetParameter and saves without the lists. Fill must run before Apply, whose lookups use
 * at() and throw std::out_of_range for a missing key.
 */
#include "config/OptionsDialogModel.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <stdexcept>

#include "analysis/filetypes/ExtensionManager.h"
#include "analysis/im/UriSchemeTable.h"
#include "catalog/MessageCatalog.h"
#include "catalog/MessageIds.h"
#include "config/Options.h"
#include "platform/AsciiText.h"

namespace skimbolt {

namespace {

// The number of processor check boxes shown; stored masks are cut to these low 16 bits.
constexpr int kProcessorBoxes = 16;

// The notifications that Reset notifications switches on again.
constexpr std::string_view kResetAlerts[] = {"AlertOnDataFormat",   "AlertOnDeletion",        "AlertOnThreads",
                                             "AlertOnRuleDeletion", "AlertOnCorrectVORX",     "AlertOnIncompleteImport",
                                             "AlertOnPastedDatas"};

bool IsInteger(std::string_view text) {
  std::int32_t value = 0;
  const char *begin = text.data();
  const char *end = begin + text.size();
  // std::from_chars accepts a leading '-' but not '+', so a plus sign is skipped by hand. The
  // whole text must be consumed and fit in 32 bits: "+8080" passes, while "80 80", "+" and ""
  // fail.
  if (begin != end && *begin == '+') ++begin;
  const auto result = std::from_chars(begin, end, value);
  return begin != end && result.ec == std::errc() && result.ptr == end;
}

std::int32_t ToInteger(std::string_view text) {
  std::int32_t value = 0;
  const char *begin = text.data();
  if (!text.empty() && *begin == '+') ++begin;
  // On failure from_chars leaves value untouched, so text that does not parse gives 0.
  std::from_chars(begin, text.data() + text.size(), value);
  return value;
}

}  // namespace

std::string CheckListText(const std::vector<TCheckListEntry> &entries) {
  // When every box is checked, "all" is stored instead of the full list; an empty list never
  // yields "all".
  if (!entries.empty() && std::all_of(entries.begin(), entries.end(), [](const auto &e) { return e.Checked; }))
    return "all";
  std::string text;
  for (const TCheckListEntry &entry : entries) {
    // Checked keys are joined by '|': with http checked and ftp unchecked the text is "http", and
    // nothing checked gives an empty string.
    if (!entry.Checked) continue;
    if (!text.empty()) text += '|';
    text += entry.Key;
  }
  return text;
}

void FillCheckList(std::vector<TCheckListEntry> &entries, std::string_view text) {
  std::vector<std::string_view> parts;
  // The loop runs while start <= size, so an empty part is kept: "a|" gives {"a", ""} and "" gives
  // {""}.
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t bar = std::min(text.find('|', start), text.size());
    parts.push_back(text.substr(start, bar - start));
    start = bar + 1;
  }
  // Key matching is exact and case-sensitive. "all" checks every entry, and any entry not named is
  // unchecked.
  for (TCheckListEntry &entry : entries)
    entry.Checked = text == "all" || std::find(parts.begin(), parts.end(), entry.Key) != parts.end();
}

TOptionsDialogModel::TOptionsDialogModel(TProcessorMasks masks, bool tlsAvailable, std::vector<TCheckListEntry> types)
    : masks_(masks), tlsAvailable_(tlsAvailable), protocols_(ProtocolEntries()), types_(std::move(types)) {}

std::vector<TCheckListEntry> TOptionsDialogModel::ProtocolEntries() {
  std::vector<TCheckListEntry> entries;
  for (int i = 0; i < kUriSchemeCount; ++i) {
    const TUriScheme &scheme = UriScheme(i);
    // Beyond the first three schemes, any scheme whose name starts with "http" is left out of the
    // list.
    if (i > 2 && scheme.Scheme.substr(0, 4) == "http") continue;
    TCheckListEntry entry;
    entry.Key = std::string(scheme.Scheme);
    // Entry 0 takes a catalog message as its caption; the others use the scheme's description
    // text.
    if (i == 0)
      entry.CaptionId = msg::UnknownProtocol;
    else
      entry.Caption = std::string(scheme.Description);
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::vector<TCheckListEntry> TOptionsDialogModel::TypeEntries(const TExtensionManager *catalogue) {
  std::vector<TCheckListEntry> entries;
  // Without a catalogue, only the two fallback choices "dir" and "unknown" are offered, both
  // unchecked.
  if (catalogue) {
    for (const TFileTypeChoice &choice : catalogue->FileTypeChoices()) entries.push_back({choice.Code, choice.TextId, {}, false});
  } else {
    entries.push_back({"dir", msg::UntypedDirectory, {}, false});
    entries.push_back({"unknown", msg::UnknownType, {}, false});
  }
  return entries;
}

std::string TOptionsDialogModel::Fold(std::string_view key) { return LowerAsciiText(key); }

// Counts the set bits of the system mask, whereas ProcessorEnabled looks at the process mask.
int TOptionsDialogModel::ProcessorCount() const { return std::popcount(masks_.System); }

void TOptionsDialogModel::Fill(const TOptions &options) {
  checks_.clear();
  numbers_.clear();
  texts_.clear();
  for (const TOptionControl &control : OptionControls()) {
    const std::string key = Fold(control.Key);
    switch (control.Kind) {
      case TOptionControlKind::Check: checks_[key] = options.GetBool(control.Key); break;
      case TOptionControlKind::Spin:
      case TOptionControlKind::Slider:
      case TOptionControlKind::Choice:
        numbers_[key] = ClampOptionValue(control.Key, options.GetInt(control.Key));
        break;
      case TOptionControlKind::Text: texts_[key] = options.GetString(control.Key); break;
      case TOptionControlKind::Port: texts_[key] = std::to_string(options.GetInt(control.Key)); break;
      case TOptionControlKind::CheckList: FillCheckList(CheckList(control.Key), options.GetString(control.Key)); break;
      case TOptionControlKind::Processors:
        // Only the low 16 bits are kept: a stored -1 becomes 0xFFFF.
        processors_ = static_cast<std::uint32_t>(options.GetInt(control.Key)) & ((1u << kProcessorBoxes) - 1);
        break;
      case TOptionControlKind::Adaptive:
        // The factor is shown in steps of 20, clamped to 0..3, and is 0 when adaptation is off: 45
        // gives 2, and 100 gives 3.
        adaptiveChoice_ = options.GetBool("AgentAdaptativeUse") ? std::clamp(options.GetInt(control.Key) / 20, 0, 3) : 0;
        break;
    }
  }
}

TOptionsApplyResult TOptionsDialogModel::Apply(TOptions &options) const {
  TOptionsApplyResult result;
  for (const TOptionControl &control : OptionControls()) {
    const std::string key = Fold(control.Key);
    switch (control.Kind) {
      case TOptionControlKind::Check: options.SetParameter(control.Key, checks_.at(key)); break;
      case TOptionControlKind::Spin:
      case TOptionControlKind::Slider:
      case TOptionControlKind::Choice:
        // Language is written after the loop, and only if it differs from the current interface
        // language.
        if (control.Key == "Language") continue;  // below, after the rest
        options.SetParameter(control.Key, numbers_.at(key));
        break;
      case TOptionControlKind::Text: options.SetParameter(control.Key, texts_.at(key)); break;
      case TOptionControlKind::Port: options.SetParameter(control.Key, ToInteger(texts_.at(key))); break;
      case TOptionControlKind::CheckList: options.SetParameter(control.Key, CheckListText(CheckList(control.Key))); break;
      case TOptionControlKind::Processors: options.SetParameter(control.Key, static_cast<std::int32_t>(processors_)); break;
      case TOptionControlKind::Adaptive:
        options.SetParameter("AgentAdaptativeUse", adaptiveChoice_ != 0);
        // The choice is written back as 20 times its step, with AgentAdaptativeUse set when the
        // choice is not 0, so a stored 45 comes back as 40.
        options.SetParameter(control.Key, std::int32_t{20 * adaptiveChoice_});
        break;
    }
  }
  const std::int32_t language = numbers_.at("language");
  if (language != CurrentLanguage()) {
    options.SetParameter("Language", language);
    SetCurrentLanguage(language);
    result.LanguageChanged = true;
  }
  // Only the settings and recent URLs are saved; the lists are not.
  options.SaveOptions(false);
  return result;
}

void TOptionsDialogModel::ResetOptions(TOptions &options) {
  // Every value goes back to its default, Fill reloads the model from them, and Apply writes and
  // saves, changing the interface language too if it differed.
  for (const auto &parameter : options.Parameters()) parameter->Value = parameter->Default;
  Fill(options);
  Apply(options);
}

void TOptionsDialogModel::ResetNotifications(TOptions &options) {
  // The alerts are switched on in memory and the model is refreshed; nothing is saved here. The
  // two processor alerts depend on the processor count.
  for (std::string_view key : kResetAlerts) options.SetParameter(key, true);
  options.SetParameter("AlertOnAffinity", ProcessorCount() > 1);
  options.SetParameter("AlertOnMonoProcessor", ProcessorCount() == 1);
  Fill(options);
}

bool TOptionsDialogModel::Checked(std::string_view key) const {
  const auto it = checks_.find(Fold(key));
  return it != checks_.end() && it->second;
}

void TOptionsDialogModel::SetChecked(std::string_view key, bool checked) {
  const std::string folded = Fold(key);
  if (!checks_.count(folded)) throw std::out_of_range("no check box for " + std::string(key));
  checks_[folded] = checked;
  // Unchecking SiteSlow also unchecks SiteSlowAdapt, matching the rule in Enabled that ties
  // SiteSlowAdaptMaxFactor to both boxes.
  if (folded == "siteslow" && !checked) checks_["siteslowadapt"] = false;
}

std::int32_t TOptionsDialogModel::Number(std::string_view key) const {
  const auto it = numbers_.find(Fold(key));
  // Unknown keys read as 0 instead of throwing, unlike SetNumber.
  return it == numbers_.end() ? 0 : it->second;
}

void TOptionsDialogModel::SetNumber(std::string_view key, std::int32_t value) {
  const std::string folded = Fold(key);
  if (!numbers_.count(folded)) throw std::out_of_range("no number control for " + std::string(key));
  numbers_[folded] = ClampOptionValue(key, value);
}

const std::string &TOptionsDialogModel::Text(std::string_view key) const {
  // A static empty string keeps the returned reference valid for keys with no text control.
  static const std::string kNone;
  const auto it = texts_.find(Fold(key));
  return it == texts_.end() ? kNone : it->second;
}

void TOptionsDialogModel::SetText(std::string_view key, std::string text) {
  const std::string folded = Fold(key);
  if (!texts_.count(folded)) throw std::out_of_range("no text control for " + std::string(key));
  // The port goes through SetPortText, so a non-integer entry is dropped and the old text stays.
  if (folded == "proxyport") {
    SetPortText(std::move(text));
    return;
  }
  texts_[folded] = std::move(text);
}

bool TOptionsDialogModel::SetPortText(std::string text) {
  if (!IsInteger(text)) return false;
  texts_["proxyport"] = std::move(text);
  return true;
}

bool TOptionsDialogModel::Processor(int n) const {
  // Indexes outside 0..15 read as unchecked, and SetProcessor ignores them.
  return n >= 0 && n < kProcessorBoxes && (processors_ >> n) & 1u;
}

void TOptionsDialogModel::SetProcessor(int n, bool checked) {
  if (n < 0 || n >= kProcessorBoxes) return;
  if (checked)
    processors_ |= 1u << n;
  else
    processors_ &= ~(1u << n);
}

bool TOptionsDialogModel::ProcessorEnabled(int n) const {
  return n >= 0 && n < kProcessorBoxes && (masks_.Process >> n) & 1u;
}

// Clamped to 0..3: a choice of 7 becomes 3.
void TOptionsDialogModel::SetAdaptiveChoice(int choice) { adaptiveChoice_ = std::clamp(choice, 0, 3); }

std::vector<TCheckListEntry> &TOptionsDialogModel::CheckList(std::string_view key) {
  // Only AcceptedPrototypes selects the protocol list; any other key selects the type list.
  return EqualsNoCaseAscii(key, "AcceptedPrototypes") ? protocols_ : types_;
}

const std::vector<TCheckListEntry> &TOptionsDialogModel::CheckList(std::string_view key) const {
  return EqualsNoCaseAscii(key, "AcceptedPrototypes") ? protocols_ : types_;
}

bool TOptionsDialogModel::Enabled(const TOptionControl &control) const {
  // Checks run in order and the first one that applies decides. Only after them does a control's
  // EnabledBy check box decide; a control with neither is enabled.
  if (control.Key == "ThreadsBooster") return false;  // no stack booster on this platform
  if (control.Key == "AlertOnAffinity") return ProcessorCount() > 1;
  if (control.Key == "AgentHandleSSL" || control.Key == "AgentVerifyCertificates") return tlsAvailable_;
  if (control.Key == "SiteSlowAdaptMaxFactor") return Checked("SiteSlow") && Checked("SiteSlowAdapt");
  if (!control.EnabledBy.empty()) return Checked(control.EnabledBy);
  return true;
}

}  // namespace skimbolt
