#include "OverlayIcons.h"

#include <QIcon>
#include <QPainter>

#include <cmath>

namespace {

QIcon themeIcon(const QString &name)
{
    if (QIcon::fallbackThemeName().isEmpty())
        QIcon::setFallbackThemeName(QStringLiteral("breeze"));
    return QIcon::fromTheme(name);
}

} // namespace

QPixmap OverlayIcons::tinted(const QString &name, int size, const QColor &color, qreal devicePixelRatio)
{
    const QIcon icon = themeIcon(name);
    if (icon.isNull())
        return {};
    const int pixels = static_cast<int>(std::ceil(size * devicePixelRatio));
    QPixmap source = icon.pixmap(QSize(pixels, pixels));
    if (source.isNull())
        return {};
    QImage image = source.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.size() != QSize(pixels, pixels))
        image = image.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    painter.end();
    QPixmap result = QPixmap::fromImage(image);
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

QPixmap OverlayIcons::checkMarkCircle(int size, const QColor &color, qreal devicePixelRatio)
{
    const int pixels = static_cast<int>(std::ceil(size * devicePixelRatio));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(0, 0, pixels, pixels));
    const int markSize = static_cast<int>(std::lround(pixels * 0.72));
    const QPixmap mark = tinted(checkMark, markSize, Qt::black, 1);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    if (!mark.isNull()) {
        const int offset = (pixels - mark.width()) / 2;
        painter.drawPixmap(offset, offset, mark);
    } else {
        QPen pen(Qt::black, pixels * 0.12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(QPolygonF {QPointF(pixels * 0.28, pixels * 0.52), QPointF(pixels * 0.44, pixels * 0.68),
            QPointF(pixels * 0.73, pixels * 0.35)});
    }
    painter.end();
    QPixmap result = QPixmap::fromImage(image);
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}
