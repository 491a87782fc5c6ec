#include "OverlayIcons.h"

#include "platform/icons/ThemeIcons.h"

#include <QPainter>

QIcon OverlayIcons::themed(const QString &name)
{
    return ThemeIcons::themed(name);
}

QPixmap OverlayIcons::tinted(const QString &name, int size, const QColor &color, qreal devicePixelRatio)
{
    return ThemeIcons::tinted(name, size, color, devicePixelRatio);
}

QPixmap OverlayIcons::checkMarkCircle(int size, const QColor &color, qreal devicePixelRatio)
{
    return ThemeIcons::drawn(size, devicePixelRatio, [&color](QPainter &painter, int pixels) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(QRectF(0, 0, pixels, pixels));
        // The check mark is cut out of the disc.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        painter.setPen(QPen(Qt::black, pixels * 0.13, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(QPolygonF {QPointF(pixels * 0.29, pixels * 0.52), QPointF(pixels * 0.44, pixels * 0.67),
            QPointF(pixels * 0.72, pixels * 0.36)});
    });
}
