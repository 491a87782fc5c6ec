#include "SettingsIcons.h"

#include "overlay/OverlayIcons.h"

QPixmap SettingsIcons::tinted(const QString &name, int size, const QColor &color, qreal devicePixelRatio)
{
    return OverlayIcons::tinted(name, size, color, devicePixelRatio);
}

QPixmap SettingsIcons::checkMarkCircle(int size, const QColor &color, qreal devicePixelRatio)
{
    return OverlayIcons::checkMarkCircle(size, color, devicePixelRatio);
}
