/*
 * Parses dotted numeric versions into a list of 64-bit parts and orders them part by part,
 * treating absent trailing parts as zero.
 */
#include "VersionNumber.h"

#include <algorithm>

std::optional<VersionNumber> VersionNumber::parse(const QString &text)
{
    QString trimmed = text.trimmed();
    // Only one leading v is dropped; "v" alone then leaves nothing and is no version.
    if (trimmed.startsWith(QLatin1Char('v')) || trimmed.startsWith(QLatin1Char('V')))
        trimmed.remove(0, 1);
    if (trimmed.isEmpty())
        return std::nullopt;

    VersionNumber version;
    const QStringList parts = trimmed.split(QLatin1Char('.'));
    // Each part must be 1 to 18 ASCII digits, so "1..2" and "1.4-beta" are no versions.
    for (const QString &part : parts) {
        // Bounded length keeps the number inside 64 bits.
        if (part.isEmpty() || part.size() > 18)
            return std::nullopt;
        for (const QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        }
        version.m_parts.append(part.toULongLong());
    }
    return version;
}

int VersionNumber::compare(const VersionNumber &a, const VersionNumber &b)
{
    const qsizetype count = std::max(a.m_parts.size(), b.m_parts.size());
    for (qsizetype i = 0; i < count; ++i) {
        const quint64 left = i < a.m_parts.size() ? a.m_parts[i] : 0;
        const quint64 right = i < b.m_parts.size() ? b.m_parts[i] : 0;
        // Parts compare as numbers, not text, so 1.10 is newer than 1.9.
        if (left != right)
            return left < right ? -1 : 1;
    }
    return 0;
}
