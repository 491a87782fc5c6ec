/*
 * Renders the bundled SVG logo into a transparent square of device pixels, clips it to a rounded
 * rectangle, and returns a pixmap tagged with the device pixel ratio so that it draws at `size`
 * points.
 */
#include "AppLogo.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

QPixmap roundedAppLogo(int size, qreal cornerRadius, qreal devicePixelRatio)
{
    // Rounding up keeps a fractional result from losing a pixel row. For example, size 27 at ratio
    // 1.25 gives 33.75, which becomes 34 pixels.
    const int pixels = int(std::ceil(size * devicePixelRatio));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QPixmap logo = QIcon(QStringLiteral(":/images/applogo.svg")).pixmap(QSize(pixels, pixels));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    // The radius is scaled along with the pixels, so the corner keeps its size in points.
    const qreal radius = cornerRadius * devicePixelRatio;
    clip.addRoundedRect(QRectF(0, 0, pixels, pixels), radius, radius);
    painter.setClipPath(clip);
    // If the resource yields no pixmap, the result stays fully transparent.
    if (!logo.isNull()) {
        // Fitted: the aspect ratio is kept.
        const QSize fitted = logo.size().scaled(pixels, pixels, Qt::KeepAspectRatio);
        painter.drawPixmap(QRect(QPoint((pixels - fitted.width()) / 2, (pixels - fitted.height()) / 2), fitted), logo);
    }
    painter.end();
    QPixmap result = QPixmap::fromImage(image);
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}
