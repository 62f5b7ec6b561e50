/*
 * Formats a date-time under one of four locale formats and turns a stored day count into a
 * QDateTime.
 */
#include "language/DateText.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace skimbolt::gui {

QString CompleteDateText(const QDateTime &when, int format) {
  if (format < 0 || format >= kCompleteDateFormats) format = 0;
  const QLocale locale;
  // Formats 2 and 3 pick the long date, 1 and 3 the long time; format 1 gives a short date with a
  // long time.
  const QLocale::FormatType date = format >= 2 ? QLocale::LongFormat : QLocale::ShortFormat;
  const QLocale::FormatType time = format % 2 == 1 ? QLocale::LongFormat : QLocale::ShortFormat;
  return locale.toString(when.date(), date) + QLatin1Char(' ') + locale.toString(when.time(), time);
}

QDateTime DateTimeFromDays(double days) {
  // The negated test also rejects NaN.
  if (!(days > 0) || !std::isfinite(days)) return {};
  constexpr double kMsPerDay = 86400000.0;
  const double whole = std::floor(days);
  const QDate date = QDate(1899, 12, 30).addDays(static_cast<qint64>(whole));
  // The fraction is rounded to milliseconds and capped at 23:59:59.999, so a fraction that rounds
  // up to a whole day stays on its date. Example: 2.5 gives 1 January 1900, 12:00.
  const int ms = std::min(static_cast<int>(std::lround((days - whole) * kMsPerDay)), 86399999);
  return QDateTime(date, QTime::fromMSecsSinceStartOfDay(ms));
}

}  // namespace skimbolt::gui
