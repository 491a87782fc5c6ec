/*
 * Fills a pill-shaped bar with a vertical gradient, faint at both ends and strongest in the
 * middle, scaling the colour's own alpha so a translucent colour stays proportionally translucent.
 */
#include "WaveBars.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

void drawWaveBar(QPainter &painter, const QRectF &bar, const QColor &color)
{
    QLinearGradient gradient(bar.topLeft(), bar.bottomLeft());
    QColor faint = color;
    faint.setAlphaF(color.alphaF() * 0.3f);
    QColor strong = color;
    strong.setAlphaF(color.alphaF() * 0.78f);
    gradient.setColorAt(0.0, faint);
    gradient.setColorAt(0.5, strong);
    gradient.setColorAt(1.0, faint);
    const qreal radius = bar.width() / 2;
    QPainterPath path;
    path.addRoundedRect(bar, radius, radius);
    painter.fillPath(path, gradient);
}
