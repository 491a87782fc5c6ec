/*
 * Lists the injection methods in display order and gives each one the raw value that is persisted
 * and that fromRawValue matches exactly.
 */
#include "TextInjectionMethod.h"

template<> const QList<TextInjectionMethod> &allCases<TextInjectionMethod>()
{
    static const QList<TextInjectionMethod> cases
        = {TextInjectionMethod::automatic, TextInjectionMethod::accessibility, TextInjectionMethod::clipboard};
    return cases;
}

QString rawValue(TextInjectionMethod method)
{
    switch (method) {
    case TextInjectionMethod::automatic:
        // The automatic case is stored as "auto", not by its enumerator's name.
        return QStringLiteral("auto");
    case TextInjectionMethod::accessibility:
        return QStringLiteral("accessibility");
    case TextInjectionMethod::clipboard:
        return QStringLiteral("clipboard");
    }
    return {};
}
