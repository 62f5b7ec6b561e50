#pragma once
// What the options dialog shows and stores, without the widgets: the value
// of every control (filled from the options store), the enabling rules, and
// the Apply, Reset options and Reset notifications rules. The desktop
// program's dialog is a view over one model. Main thread only; the model
// keeps no reference to the store between calls.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "config/OptionControls.h"
#include "platform/ProcessInfo.h"

namespace skimbolt {

class TOptions;
class TExtensionManager;

// One entry of a check list (protocols, file types).
struct TCheckListEntry {
  std::string Key;
  int CaptionId = 0;    // catalog caption; 0 when `Caption` is the caption
  std::string Caption;  // the caption itself when it is not a catalog text
  bool Checked = false;
};

struct TOptionsApplyResult {
  bool LanguageChanged = false;
};

class TOptionsDialogModel {
 public:
  // `masks`: the processors the boxes follow; `tlsAvailable`: secure sites
  // can be handled; `types`: the file-type check list's entries.
  TOptionsDialogModel(TProcessorMasks masks, bool tlsAvailable, std::vector<TCheckListEntry> types);

  // The protocol check list: the first three records of the URI scheme table,
  // then every later record whose scheme does not begin with "http".
  static std::vector<TCheckListEntry> ProtocolEntries();
  // The file-type check list: untyped/directory, unknown, then the
  // categories of the catalogue (none when `catalogue` is null).
  static std::vector<TCheckListEntry> TypeEntries(const TExtensionManager *catalogue);

  // Every control takes its setting's value.
  void Fill(const TOptions &options);
  // Every control's value into its setting; a changed "Language" switches the
  // catalog's language. Then the settings (without the lists) are saved.
  TOptionsApplyResult Apply(TOptions &options) const;
  // Every setting back to its default (the defaults computed at loading),
  // filled and applied. Lists are left alone.
  void ResetOptions(TOptions &options);
  // The notification settings switched on again (see the dialog's rules),
  // then filled.
  void ResetNotifications(TOptions &options);

  bool Checked(std::string_view key) const;
  // Mirrored boxes share their setting, so both pages always agree;
  // unchecking "SiteSlow" unchecks "SiteSlowAdapt".
  void SetChecked(std::string_view key, bool checked);
  std::int32_t Number(std::string_view key) const;
  // Brought into the control's range.
  void SetNumber(std::string_view key, std::int32_t value);
  const std::string &Text(std::string_view key) const;
  void SetText(std::string_view key, std::string text);
  // The proxy port's text when it is an integer; false (unchanged) otherwise.
  bool SetPortText(std::string text);

  bool Processor(int n) const;
  void SetProcessor(int n, bool checked);
  bool ProcessorEnabled(int n) const;

  // 0 "don't activate", 1 slow, 2 standard, 3 fast.
  int AdaptiveChoice() const { return adaptiveChoice_; }
  void SetAdaptiveChoice(int choice);

  std::vector<TCheckListEntry> &CheckList(std::string_view key);
  const std::vector<TCheckListEntry> &CheckList(std::string_view key) const;

  // The enabling rules of a control; false for the controls this platform
  // does not offer (the booster).
  bool Enabled(const TOptionControl &control) const;
  bool ResetNotificationsEnabled() const { return Checked("CheckForAlert"); }

 private:
  static std::string Fold(std::string_view key);
  int ProcessorCount() const;

  TProcessorMasks masks_;
  bool tlsAvailable_;
  std::map<std::string, bool> checks_;
  std::map<std::string, std::int32_t> numbers_;
  std::map<std::string, std::string> texts_;
  std::uint32_t processors_ = 0;
  int adaptiveChoice_ = 0;
  std::vector<TCheckListEntry> protocols_;
  std::vector<TCheckListEntry> types_;
};

// A check list's stored text: "all" when every entry is checked, else the
// keys of the checked entries joined by "|" ("" when none is).
std::string CheckListText(const std::vector<TCheckListEntry> &entries);
// Checks the entries a stored text names ("all": every entry).
void FillCheckList(std::vector<TCheckListEntry> &entries, std::string_view text);

}  // namespace skimbolt
