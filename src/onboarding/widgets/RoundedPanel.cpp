/*
 * Draws a rounded panel behind its children from a Look. paintPanel is static, so the same drawing
 * can be reused without the widget, and setLook repaints at once.
 */
#include "RoundedPanel.h"

#include <QPainterPath>

RoundedPanel::RoundedPanel(Look look, QWidget *parent)
    : QWidget(parent)
    , m_look(look)
{ }

void RoundedPanel::setLook(const Look &look)
{
    m_look = look;
    update();
}

void RoundedPanel::paintPanel(QPainter &painter, const QRectF &rect, const Look &look)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(rect, look.cornerRadius, look.cornerRadius);
    painter.fillPath(shape, look.fill);
    // The outline is skipped when its width is zero or its colour is fully transparent.
    if (look.strokeWidth > 0 && look.stroke.alpha() > 0) {
        const qreal half = look.strokeWidth / 2;
        QPainterPath edge;
        // The outline is inset by half its width so it lies wholly inside rect; width 0.5 and
        // corner 8 give a path 0.25 in with radius 7.75, and the radius never drops below zero.
        const qreal radius = std::max<qreal>(0, look.cornerRadius - half);
        edge.addRoundedRect(rect.adjusted(half, half, -half, -half), radius, radius);
        painter.strokePath(edge, QPen(look.stroke, look.strokeWidth));
    }
    painter.restore();
}

void RoundedPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintPanel(painter, QRectF(rect()), m_look);
}
