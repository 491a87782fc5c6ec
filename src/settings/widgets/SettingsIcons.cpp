#include "SettingsIcons.h"

#include "overlay/OverlayIcons.h"
#include "platform/icons/ThemeIcons.h"

QPixmap SettingsIcons::tinted(const QString &name, int size, const QColor &color, qreal devicePixelRatio)
{
    return ThemeIcons::tinted(name, size, color, devicePixelRatio);
}

QPixmap SettingsIcons::checkMarkCircle(int size, const QColor &color, qreal devicePixelRatio)
{
    return OverlayIcons::checkMarkCircle(size, color, devicePixelRatio);
}
