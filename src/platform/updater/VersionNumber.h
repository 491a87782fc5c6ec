#pragma once

#include <QList>
#include <QString>

#include <optional>

// A dotted numeric version such as "1.4.2". Missing trailing parts count as zero, so "1.4" and
// "1.4.0" are equal. A leading "v" is accepted; anything else that is not digits and dots
// makes the text no version.
class VersionNumber
{
public:
    static std::optional<VersionNumber> parse(const QString &text);

    // Negative, zero or positive as `a` is older than, equal to or newer than `b`.
    static int compare(const VersionNumber &a, const VersionNumber &b);

    friend bool operator<(const VersionNumber &a, const VersionNumber &b) { return compare(a, b) < 0; }
    friend bool operator==(const VersionNumber &a, const VersionNumber &b) { return compare(a, b) == 0; }

private:
    QList<quint64> m_parts;
};
