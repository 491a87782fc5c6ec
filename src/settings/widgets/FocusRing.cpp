/*
 * Draws a two-pixel ring in a contrast-adjusted highlight colour. The ring is inset by half the
 * pen width, so the stroke stays wholly inside the given bounds.
 */
#include "FocusRing.h"

#include "platform/look/Look.h"

#include <QPainter>

namespace {
constexpr qreal ringWidth = 2;
}

QColor FocusRing::color(const QPalette &palette)
{
    return Look::readableOn(
        palette.color(QPalette::Highlight), palette.color(QPalette::Window), Look::Contrast::symbol);
}

void FocusRing::paint(QPainter &painter, const QRectF &bounds, qreal radius, const QPalette &palette)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color(palette), ringWidth));
    painter.setBrush(Qt::NoBrush);
    const qreal inset = ringWidth / 2;
    painter.drawRoundedRect(
        bounds.adjusted(inset, inset, -inset, -inset), std::max(0.0, radius - inset), std::max(0.0, radius - inset));
    painter.restore();
}
