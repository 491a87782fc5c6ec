#include "HistoryFormat.h"

#include <QRegularExpression>

#include <clocale>
#include <cstdio>
#include <locale.h>

QString HistoryFormat::mediumDateFormat(const QLocale &locale)
{
    QString format = locale.dateFormat(QLocale::LongFormat);
    // The weekday with the separators that tie it to the rest ("dddd, " or ", dddd").
    static const QRegularExpression weekday(QStringLiteral("dddd[,\\s]*|[,\\s]*dddd"));
    format.remove(weekday);
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return format.trimmed();
}

QString HistoryFormat::shortTimeFormat(const QLocale &locale)
{
    QString format = locale.timeFormat(QLocale::ShortFormat);
    // Seconds (and their fraction) with the separator before them; the C locale's short pattern
    // is "HH:mm:ss".
    static const QRegularExpression seconds(QStringLiteral("[.:]?s{1,2}(?:[.,]z{1,3})?"));
    format.remove(seconds);
    return format.trimmed();
}

QString HistoryFormat::creationTimeText(const QDateTime &createdAt, const QLocale &locale)
{
    const QDateTime local = createdAt.toLocalTime();
    return locale.toString(local.date(), mediumDateFormat(locale)) + QStringLiteral(", ")
        + locale.toString(local.time(), shortTimeFormat(locale));
}

QString HistoryFormat::durationText(double seconds)
{
    // The process runs under the user's LC_NUMERIC (QApplication sets it), which may use a
    // decimal comma; format under the C locale on this thread only.
    static const locale_t cLocale = ::newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    const locale_t previous = ::uselocale(cLocale);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.1fs", seconds);
    ::uselocale(previous);
    return QString::fromLatin1(buffer);
}
