/*
 * Gives the overlay styles the shape that Enumeration.h asks for: the list of cases in display
 * order, the raw value that is persisted and that fromRawValue matches, and the name shown to the
 * user.
 */
#include "HUDOverlayStyle.h"

template<> const QList<HUDOverlayStyle> &allCases<HUDOverlayStyle>()
{
    static const QList<HUDOverlayStyle> cases
        = {HUDOverlayStyle::system, HUDOverlayStyle::dark, HUDOverlayStyle::light, HUDOverlayStyle::minimal};
    return cases;
}

QString rawValue(HUDOverlayStyle style)
{
    switch (style) {
    case HUDOverlayStyle::system:
        return QStringLiteral("system");
    case HUDOverlayStyle::dark:
        return QStringLiteral("dark");
    case HUDOverlayStyle::light:
        return QStringLiteral("light");
    case HUDOverlayStyle::minimal:
        return QStringLiteral("minimal");
    }
    // Reached only for a value outside the four cases, such as one cast from an integer; its empty
    // text matches no case in fromRawValue.
    return {};
}

QString displayName(HUDOverlayStyle style)
{
    switch (style) {
    case HUDOverlayStyle::system:
        return QStringLiteral("System");
    case HUDOverlayStyle::dark:
        return QStringLiteral("Dark");
    case HUDOverlayStyle::light:
        return QStringLiteral("Light");
    case HUDOverlayStyle::minimal:
        return QStringLiteral("Minimal");
    }
    return {};
}
