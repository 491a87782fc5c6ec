#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// Draws one level bar as the overlay's waves do: a rounded rectangle with half the bar's width
// as corner radius, filled top to bottom with `color` at opacity 0.3, 0.78 and 0.3.
void drawWaveBar(QPainter &painter, const QRectF &bar, const QColor &color);
