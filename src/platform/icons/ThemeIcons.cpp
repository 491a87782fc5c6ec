#include "ThemeIcons.h"

#include <QPainter>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>

namespace {

// Makes sure Breeze can be found: some platform integrations (offscreen, minimal) give the icon
// loader neither a theme nor a system search path.
void ensureBreezeFallback()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QLatin1String("hicolor"))
        QIcon::setFallbackThemeName(QStringLiteral("breeze"));
    // Without a theme name the loader never reaches the fallback theme.
    if (QIcon::themeName().isEmpty())
        QIcon::setThemeName(QStringLiteral("hicolor"));
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString &folder : QStandardPaths::locateAll(
             QStandardPaths::GenericDataLocation, QStringLiteral("icons"), QStandardPaths::LocateDirectory)) {
        if (!paths.contains(folder))
            paths.append(folder);
    }
    QIcon::setThemeSearchPaths(paths);
}

int devicePixels(qreal pixelSize, qreal devicePixelRatio)
{
    return std::max(1, int(std::ceil(pixelSize * devicePixelRatio)));
}

} // namespace

QIcon ThemeIcons::themed(const QString &name)
{
    ensureBreezeFallback();
    return QIcon::fromTheme(name);
}

QPixmap ThemeIcons::tinted(const QString &name, qreal pixelSize, const QColor &color, qreal devicePixelRatio)
{
    const QIcon icon = themed(name);
    if (icon.isNull())
        return {};
    const int pixels = devicePixels(pixelSize, devicePixelRatio);
    const QPixmap source = icon.pixmap(QSize(pixels, pixels));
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

QPixmap ThemeIcons::drawn(
    qreal pixelSize, qreal devicePixelRatio, const std::function<void(QPainter &, int pixels)> &paint)
{
    const int pixels = devicePixels(pixelSize, devicePixelRatio);
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter, pixels);
    painter.end();
    QPixmap result = QPixmap::fromImage(image);
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

QPixmap ThemeIcons::checkMarkCircle(qreal pixelSize, const QColor &color, qreal devicePixelRatio, qreal strokeWidth)
{
    return drawn(pixelSize, devicePixelRatio, [&color, strokeWidth](QPainter &painter, int pixels) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(QRectF(0, 0, pixels, pixels));
        // The check mark is cut out of the disc.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        painter.setPen(QPen(Qt::black, pixels * strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(QPolygonF {QPointF(pixels * 0.29, pixels * 0.52), QPointF(pixels * 0.44, pixels * 0.67),
            QPointF(pixels * 0.72, pixels * 0.36)});
    });
}
