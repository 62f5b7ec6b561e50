#pragma once
// The catalog ids and layout figures the parts of the main window share
// (MainWindow*.cpp).

namespace skimbolt::gui::window_ids {

// Catalog ids used by the window.
inline constexpr int kRecentHeaderId = 3208;
inline constexpr int kRefreshTitleId = 3004;
inline constexpr int kWalkingId = 3082, kFoundId = 3081, kTerminatingId = 3080, kReadyId = 3202;
inline constexpr int kInterruptedId = 8506, kInterruptedTipId = 8507;
inline constexpr int kCloseSessionTitleId = 5026, kCloseSessionInstructionId = 5024, kCloseSessionContentId = 5025;
inline constexpr int kStatPageId = 3114, kImPageId = 3113;
inline constexpr int kLogToggleHintId = 8706, kResultToggleHintId = 8705;
inline constexpr int kViewStyleHintIds[4] = {8707, 8708, 8709, 8710};
// Below this the site view scrolls instead of narrowing its progress column.
inline constexpr int kMinimumProgressWidth = 150;
inline constexpr int kRefreshHintId = 8711, kAppMenuHintId = 3213, kAppMenuTipId = 3214;
inline constexpr int kFieldNameIds[4] = {8715, 8716, 8717, 8718};
inline constexpr int kViewNameIds[4] = {8719, 8720, 8721, 8722};

}  // namespace skimbolt::gui::window_ids
