/*
 * Chooses the ring's colour and strokes the ring along the given bounds.
 */
#include "FocusRing.h"

#include "Look.h"

#include <QPainter>

#include <algorithm>

QColor FocusRing::color(const QPalette &palette, const QColor &surface)
{
    return Look::readableOn(palette.color(QPalette::Highlight), surface, Look::Contrast::symbol);
}

void FocusRing::paint(QPainter &painter, const QRectF &bounds, qreal radius, const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, width));
    painter.setBrush(Qt::NoBrush);
    // A stroke is centred on its path, so insetting by half the width (1) puts the outer edge on
    // bounds; a radius of 9 becomes 8, clamped at 0.
    const qreal inset = width / 2;
    const qreal inner = std::max(0.0, radius - inset);
    painter.drawRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), inner, inner);
    painter.restore();
}
