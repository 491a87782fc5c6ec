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
