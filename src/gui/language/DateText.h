#pragma once
// Dates as the user chose to see them: the four complete-date formats of the
// option "FormatCompleteDate" (0 short date and short time, 1 short date and
// long time, 2 long date and short time, 3 long date and long time, in the
// interface language's locale, InterfaceLanguage.h), and the stored day counts
// of the recent sessions.

#include <QDateTime>
#include <QString>

namespace skimbolt::gui {

inline constexpr int kCompleteDateFormats = 4;

// `format` out of range reads as 0.
QString CompleteDateText(const QDateTime &when, int format);
// A day count since 30 December 1899, the fraction being the time of day
// (local time); invalid for 0 or less (an unknown date).
QDateTime DateTimeFromDays(double days);

}  // namespace skimbolt::gui
