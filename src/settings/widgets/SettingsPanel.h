#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// The settings window's rounded boxes: a filled rounded rectangle with a half-point border
// that lies inside its edge.
namespace SettingsPanel {

// Paints the box filling `rect` with corner `radius`, `fill` inside and `border` along the edge.
void paint(QPainter &painter, const QRectF &rect, qreal radius, const QColor &fill, const QColor &border);

} // namespace SettingsPanel
