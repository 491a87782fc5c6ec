/*
 * Thin wrappers over ThemeIcons; only checkMarkCircle adds a value of its own, a fixed 0.13 as the
 * last argument.
 */
#include "OverlayIcons.h"

#include "platform/icons/ThemeIcons.h"

QIcon OverlayIcons::themed(const QString &name)
{
    return ThemeIcons::themed(name);
}

QPixmap OverlayIcons::tinted(const QString &name, int size, const QColor &color, qreal devicePixelRatio)
{
    return ThemeIcons::tinted(name, size, color, devicePixelRatio);
}

QPixmap OverlayIcons::checkMarkCircle(int size, const QColor &color, qreal devicePixelRatio)
{
    return ThemeIcons::checkMarkCircle(size, color, devicePixelRatio, 0.13);
}
