#pragma once

#include <QColor>
#include <QPalette>
#include <QRectF>

class QPainter;

// The mark of the keyboard focus: a ring in the palette's highlight colour, made dark or light
// enough to stand out 3:1 from the surface it is drawn on, and kept a gap away from what it
// surrounds so that it never touches a neighbour's text.
namespace FocusRing {

// The ring's stroke width and the gap between the ring and what it surrounds, in logical pixels.
inline constexpr qreal width = 2;
inline constexpr qreal gap = 1;
// How far a ring round a rectangle reaches beyond it.
inline constexpr int reach = 3;

// The ring's colour on `surface`: the highlight of `palette`, darker or lighter as it takes.
QColor color(const QPalette &palette, const QColor &surface);

// Draws the ring with its outer edge on `bounds`, following a rounded rectangle of `radius`.
void paint(QPainter &painter, const QRectF &bounds, qreal radius, const QColor &color);

} // namespace FocusRing
