#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

#include <functional>

class QPainter;

// Monochrome symbols from the desktop's icon theme, with Breeze standing in for icons the theme
// lacks, drawn in one colour.
namespace ThemeIcons {

// The icon `name` of the desktop's theme, or of Breeze when the theme lacks it.
QIcon themed(const QString &name);

// The icon `name` at `pixelSize` logical pixels with every opaque pixel in `color`. A null
// pixmap when neither the theme nor Breeze has the icon.
QPixmap tinted(const QString &name, qreal pixelSize, const QColor &color, qreal devicePixelRatio);

// A transparent square of `pixelSize` logical pixels that `paint` draws on (given the painter,
// antialiased, and the side in device pixels).
QPixmap drawn(qreal pixelSize, qreal devicePixelRatio, const std::function<void(QPainter &, int pixels)> &paint);

// A filled disc of `color` with a check mark cut out of it; the mark's stroke is `strokeWidth`
// times the side.
QPixmap checkMarkCircle(qreal pixelSize, const QColor &color, qreal devicePixelRatio, qreal strokeWidth);

} // namespace ThemeIcons
