#include "OverlayIcons.h"

#include <QIcon>
#include <QPainter>
#include <QStandardPaths>

#include <cmath>

namespace {

// Makes sure Breeze can be found: some platform integrations (offscreen, minimal) give the
// icon loader neither a theme nor a system search path.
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

} // namespace

QIcon OverlayIcons::themed(const QString &name)
{
    ensureBreezeFallback();
    return QIcon::fromTheme(name);
}

QPixmap OverlayIcons::tinted(const QString &name, int size, const QColor &color, qreal devicePixelRatio)
{
    const QIcon icon = themed(name);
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
    // The check mark is cut out of the disc.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    painter.setPen(QPen(Qt::black, pixels * 0.13, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(QPolygonF {QPointF(pixels * 0.29, pixels * 0.52), QPointF(pixels * 0.44, pixels * 0.67),
        QPointF(pixels * 0.72, pixels * 0.36)});
    painter.end();
    QPixmap result = QPixmap::fromImage(image);
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}
