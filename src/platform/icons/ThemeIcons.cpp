#include "ThemeIcons.h"

#include "ExactThemeIconEngine.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>

namespace {

bool isDark(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightness() < 128;
}

// Makes sure Breeze can be found and matches the palette: some platform integrations
// (offscreen, minimal) give the icon loader neither a theme nor a system search path, and the
// tray menu asks for icons before any window does.
void ensureBreezeFallback()
{
    static bool searchPathsAdded = false;
    if (!searchPathsAdded) {
        searchPathsAdded = true;
        QStringList paths = QIcon::themeSearchPaths();
        for (const QString &folder : QStandardPaths::locateAll(
                 QStandardPaths::GenericDataLocation, QStringLiteral("icons"), QStandardPaths::LocateDirectory)) {
            if (!paths.contains(folder))
                paths.append(folder);
        }
        QIcon::setThemeSearchPaths(paths);
    }
    // Without a theme name the loader never reaches the fallback theme.
    if (QIcon::themeName().isEmpty())
        QIcon::setThemeName(QStringLiteral("hicolor"));
    const QString breeze
        = isDark(QGuiApplication::palette()) ? QStringLiteral("breeze-dark") : QStringLiteral("breeze");
    const QString fallback = QIcon::fallbackThemeName();
    if (fallback == breeze)
        return;
    const bool switching = fallback.startsWith(QLatin1String("breeze"));
    if (!switching && !fallback.isEmpty() && fallback != QLatin1String("hicolor"))
        return;
    QIcon::setFallbackThemeName(breeze);
    // The loader keeps the themes it has read, chained to the fallback of that time; setting the
    // search paths again makes it read them anew.
    if (switching)
        QIcon::setThemeSearchPaths(QIcon::themeSearchPaths());
}

int devicePixels(qreal pixelSize, qreal devicePixelRatio)
{
    return std::max(1, int(std::ceil(pixelSize * devicePixelRatio)));
}

// The theme icon `name` rendered in a square of `pixels`; null when no theme has it.
QImage rendered(const QString &name, int pixels)
{
    const QIcon icon = ThemeIcons::themed(name);
    if (icon.isNull())
        return {};
    const QPixmap source = icon.pixmap(QSize(pixels, pixels));
    if (source.isNull())
        return {};
    QImage image = source.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.size() != QSize(pixels, pixels))
        image = image.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

// Whether every visible pixel of `image` has about one colour: a symbol, not a picture.
bool isMonochrome(const QImage &image)
{
    constexpr int tolerance = 48;
    bool seen = false;
    QColor first;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() < 96)
                continue;
            if (!seen) {
                seen = true;
                first = pixel;
            } else if (std::abs(pixel.red() - first.red()) > tolerance
                || std::abs(pixel.green() - first.green()) > tolerance
                || std::abs(pixel.blue() - first.blue()) > tolerance) {
                return false;
            }
        }
    }
    return true;
}

// The one-coloured form of the theme icon `name`: its symbolic variant, else the icon itself,
// else (no one-coloured form anywhere) whatever the theme has.
QImage symbolImage(const QString &name, int pixels)
{
    const QString symbolic = QStringLiteral("-symbolic");
    QStringList candidates {name};
    if (!name.endsWith(symbolic))
        candidates.prepend(name + symbolic);
    QImage lastResort;
    for (const QString &candidate : std::as_const(candidates)) {
        QImage image = rendered(candidate, pixels);
        if (image.isNull())
            continue;
        if (isMonochrome(image))
            return image;
        if (lastResort.isNull())
            lastResort = image;
    }
    return lastResort;
}

QPixmap drawnSymbol(const QString &name, qreal pixelSize, const QColor &color, qreal devicePixelRatio)
{
    if (name == ThemeIcons::boltSymbol)
        return ThemeIcons::bolt(pixelSize, color, devicePixelRatio);
    if (name == ThemeIcons::flaskSymbol)
        return ThemeIcons::flask(pixelSize, color, devicePixelRatio);
    if (name == ThemeIcons::checkMarkSymbol)
        return ThemeIcons::checkMark(pixelSize, color, devicePixelRatio);
    return {};
}

} // namespace

QIcon ThemeIcons::themed(const QString &name)
{
    ensureBreezeFallback();
    // Qt's loader reports the name it found: a shorter one when it trimmed the name to a
    // stand-in of the desktop's theme, which is never taken.
    const QIcon icon = QIcon::fromTheme(name);
    if (!icon.isNull() && icon.name() == name)
        return icon;
    return ExactThemeIconEngine::lookup(QIcon::fallbackThemeName(), name);
}

QPixmap ThemeIcons::tinted(const QString &name, qreal pixelSize, const QColor &color, qreal devicePixelRatio)
{
    if (const QPixmap own = drawnSymbol(name, pixelSize, color, devicePixelRatio); !own.isNull())
        return own;
    QImage image = symbolImage(name, devicePixels(pixelSize, devicePixelRatio));
    if (image.isNull())
        return {};
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    painter.end();
    QPixmap result = QPixmap::fromImage(image);
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

QIcon ThemeIcons::menuSymbol(const QString &name, const QPalette &palette, int pixelSize)
{
    const std::pair<QIcon::Mode, QColor> modes[] = {
        {QIcon::Normal, palette.color(QPalette::Active, QPalette::Text)},
        {QIcon::Active, palette.color(QPalette::Active, QPalette::HighlightedText)},
        {QIcon::Selected, palette.color(QPalette::Active, QPalette::HighlightedText)},
        {QIcon::Disabled, palette.color(QPalette::Disabled, QPalette::Text)},
    };
    QIcon icon;
    for (const auto &[mode, color] : modes) {
        for (qreal ratio : {1.0, 2.0}) {
            const QPixmap pixmap = tinted(name, pixelSize, color, ratio);
            if (pixmap.isNull())
                return {};
            icon.addPixmap(pixmap, mode);
        }
    }
    return icon;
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

QPixmap ThemeIcons::checkMark(qreal pixelSize, const QColor &color, qreal devicePixelRatio)
{
    return drawn(pixelSize, devicePixelRatio, [&color](QPainter &painter, int pixels) {
        painter.setPen(QPen(color, pixels * 0.16, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(QPolygonF {QPointF(pixels * 0.14, pixels * 0.55), QPointF(pixels * 0.39, pixels * 0.80),
            QPointF(pixels * 0.88, pixels * 0.22)});
    });
}

QPixmap ThemeIcons::bolt(qreal pixelSize, const QColor &color, qreal devicePixelRatio)
{
    return drawn(pixelSize, devicePixelRatio, [&color](QPainter &painter, int pixels) {
        painter.setPen(QPen(color, pixels * 0.04, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(color);
        // Drawn on a 24-unit grid with the theme icons' margin of about a sixth.
        const qreal unit = pixels / 24.0;
        QPolygonF shape {{13.5, 3}, {5.5, 13.5}, {11.5, 13.5}, {10.5, 21}, {18.5, 10.5}, {12.5, 10.5}};
        for (QPointF &point : shape)
            point *= unit;
        painter.drawPolygon(shape);
    });
}

QPixmap ThemeIcons::flask(qreal pixelSize, const QColor &color, qreal devicePixelRatio)
{
    return drawn(pixelSize, devicePixelRatio, [&color](QPainter &painter, int pixels) {
        // Drawn on a 24-unit grid like the bolt: a neck with a lip, widening into a cone.
        const qreal unit = pixels / 24.0;
        QPainterPath outline;
        outline.moveTo(9.5 * unit, 3.5 * unit);
        outline.lineTo(9.5 * unit, 9.5 * unit);
        outline.lineTo(4.5 * unit, 18.5 * unit);
        outline.quadTo(3.6 * unit, 20.5 * unit, 6 * unit, 20.5 * unit);
        outline.lineTo(18 * unit, 20.5 * unit);
        outline.quadTo(20.4 * unit, 20.5 * unit, 19.5 * unit, 18.5 * unit);
        outline.lineTo(14.5 * unit, 9.5 * unit);
        outline.lineTo(14.5 * unit, 3.5 * unit);
        painter.setPen(QPen(color, std::max(1.0, 1.9 * unit), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(outline);
        painter.drawLine(QPointF(8 * unit, 3.5 * unit), QPointF(16 * unit, 3.5 * unit));
        // The liquid fills the cone below its middle.
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPolygon(QPolygonF {QPointF(7.2 * unit, 14.5 * unit), QPointF(16.8 * unit, 14.5 * unit),
            QPointF(19.5 * unit, 19.2 * unit), QPointF(4.5 * unit, 19.2 * unit)});
    });
}
