#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// The texts of a history row's meta line.
namespace HistoryFormat {

// The locale's medium date pattern: its long pattern without the weekday and with the
// abbreviated month (en_US "MMM d, yyyy", de_DE "d. MMM yyyy").
QString mediumDateFormat(const QLocale &locale);

// The locale's short time pattern, hours and minutes without seconds whatever the locale.
QString shortTimeFormat(const QLocale &locale);

// A medium date and a short time in the locale and the local time zone.
QString creationTimeText(const QDateTime &createdAt, const QLocale &locale = QLocale());

// One decimal with a point whatever the locale, then "s": 0.5 → "0.5s".
QString durationText(double seconds);

} // namespace HistoryFormat
