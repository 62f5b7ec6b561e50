#pragma once
// The controls of the options dialog and the settings they edit: page,
// kind, caption, range and step, choices, and the check box that enables
// them. The dialog is laid out from this table, and whatever else brings a
// value into the store from outside (a session file) clamps it to the same
// ranges. Constant data; any thread.

#include <cstdint>
#include <span>
#include <string_view>

namespace skimbolt {

enum class TOptionControlKind : int {
  Check = 0,       // check box
  Spin = 1,        // spin box: Min..Max by Step
  Choice = 2,      // drop-down list: the value is the index of the entry
  Slider = 3,      // Min..Max
  Text = 4,        // text field
  Port = 5,        // text field holding an integer (the proxy port)
  CheckList = 6,   // check list: "all", or the keys of the checked entries joined by "|"
  Processors = 7,  // the sixteen processor boxes: a bit mask
  Adaptive = 8,    // the adaptive-method choice: "AgentAdaptativeUse" and "AgentAdaptativeFactor"
};

struct TOptionControl {
  int Page = 0;                     // 1..16
  TOptionControlKind Kind = TOptionControlKind::Check;
  std::string_view Key;             // the setting edited
  int CaptionId = 0;                // catalog id of its caption (0: none of its own)
  std::int32_t Min = 0;             // Spin, Slider: the range; Choice: 0..entries-1
  std::int32_t Max = 0;
  std::int32_t Step = 1;
  std::span<const int> ChoiceIds;   // Choice, Adaptive: catalog ids of the entries (empty: texts made at run time)
  std::string_view EnabledBy;       // key of the check box that enables the control ("" none)
  std::string_view Mirror;          // the twin check box of another page ("" none)
};

// Every control, page by page in the order of the dialog's table.
std::span<const TOptionControl> OptionControls();
// The control editing `key` (case-insensitive); the first one for a mirrored
// setting. Null when no control edits it.
const TOptionControl *FindOptionControl(std::string_view key);

// `value` brought into the range of the control editing `key` (spins,
// sliders and choices); unchanged for settings without a ranged control.
std::int32_t ClampOptionValue(std::string_view key, std::int32_t value);

}  // namespace skimbolt
