#pragma once

#include <QColor>
#include <QPalette>
#include <QRectF>

class QPainter;

// The mark of the keyboard focus on the settings window's self-drawn buttons (sidebar rows and
// the logo): a ring in the palette's highlight colour just inside the button's shape.
namespace FocusRing {

// The highlight colour as it reads on the window of `palette`.
QColor color(const QPalette &palette);

// Draws the ring inside `bounds`, following a rounded rectangle of `radius`.
void paint(QPainter &painter, const QRectF &bounds, qreal radius, const QPalette &palette);

} // namespace FocusRing
