/*
 * Paints a rounded box: the fill covers the whole rounded rectangle, then the border is stroked
 * just inside its edge.
 */
#include "SettingsPanel.h"

#include <QPainter>
#include <QPainterPath>

void SettingsPanel::paint(QPainter &painter, const QRectF &rect, qreal radius, const QColor &fill, const QColor &border)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(rect, radius, radius);
    painter.fillPath(shape, fill);
    painter.setPen(QPen(border, 0.5));
    painter.setBrush(Qt::NoBrush);
    // Inset by half the pen width (0.25), with the radius reduced by the same, so the stroke's
    // outer edge meets the fill's edge.
    painter.drawRoundedRect(rect.adjusted(0.25, 0.25, -0.25, -0.25), radius - 0.25, radius - 0.25);
    painter.restore();
}
