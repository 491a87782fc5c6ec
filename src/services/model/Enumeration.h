#pragma once

#include <QList>
#include <QString>

#include <optional>

// The shared shape of the application's enumerations: each case has a text raw value, which is
// also its id and what is persisted. An enumeration E provides
//   template<> const QList<E> &allCases<E>();   (in display order)
//   QString rawValue(E);
template<typename E> const QList<E> &allCases();

// The case whose raw value is exactly `text` (case-sensitive, no trimming), or nothing.
template<typename E> std::optional<E> fromRawValue(const QString &text)
{
    for (E value : allCases<E>()) {
        if (rawValue(value) == text)
            return value;
    }
    return std::nullopt;
}

template<typename E> QString id(E value)
{
    return rawValue(value);
}
