/*
 * Draws the settings window's symbols. Tinted theme icons and the check-mark disc are handed on to
 * the shared theme and overlay painters, while the information symbol is painted here.
 */
#include "SettingsIcons.h"

#include "overlay/OverlayIcons.h"
#include "platform/icons/ThemeIcons.h"

#include <QPainter>

QPixmap SettingsIcons::tinted(const QString &name, int size, const QColor &color, qreal devicePixelRatio)
{
    return ThemeIcons::tinted(name, size, color, devicePixelRatio);
}

QPixmap SettingsIcons::checkMarkCircle(int size, const QColor &color, qreal devicePixelRatio)
{
    return OverlayIcons::checkMarkCircle(size, color, devicePixelRatio);
}

QPixmap SettingsIcons::infoCircle(int size, const QColor &color, qreal devicePixelRatio, bool filled)
{
    // Every measure is a fraction of the side the painter is given, so the symbol scales with it;
    // for a side of 32, the ring is 2.88 wide and the stem 4.16.
    return ThemeIcons::drawn(size, devicePixelRatio, [&color, filled](QPainter &painter, int pixels) {
        const qreal side = pixels;
        const qreal ring = side * 0.09;
        painter.setPen(Qt::NoPen);
        if (filled) {
            painter.setBrush(color);
            painter.drawEllipse(QRectF(0, 0, side, side));
            // The letter is cut out of the disc.
            painter.setCompositionMode(QPainter::CompositionMode_Clear);
            // In Clear mode the brush colour has no effect: the dot and stem drawn next erase the
            // disc's pixels to transparent.
            painter.setBrush(Qt::black);
        } else {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(color, ring));
            // The ring's pen is centred on the path, so the ellipse is inset by half the ring
            // width to keep the whole stroke inside the square.
            painter.drawEllipse(QRectF(ring / 2, ring / 2, side - ring, side - ring));
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
        }
        const qreal stem = side * 0.13;
        painter.drawEllipse(QPointF(side / 2, side * 0.29), stem * 0.62, stem * 0.62);
        // The stem runs from 0.42 to 0.76 of the side; a corner radius of half its width rounds
        // both ends fully.
        painter.drawRoundedRect(QRectF(side / 2 - stem / 2, side * 0.42, stem, side * 0.34), stem / 2, stem / 2);
    });
}
