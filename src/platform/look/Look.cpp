#include "Look.h"

#include <QGuiApplication>

#include <cmath>
#include <utility>

namespace {

// The relative luminance of an sRGB colour.
double luminance(const QColor &color)
{
    const auto linear = [](float channel) {
        return channel <= 0.03928f ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

} // namespace

QColor Look::brandAccent()
{
    return QColor(108, 99, 255);
}

QColor Look::settingsAccent()
{
    return QColor::fromRgbF(0.36f, 0.36f, 0.44f);
}

QColor Look::alertRed()
{
    return QColor(255, 59, 48);
}

QColor Look::successGreen()
{
    return QColor(52, 199, 89);
}

QColor Look::warningOrange()
{
    return QColor(255, 149, 0);
}

QColor Look::withOpacity(QColor color, qreal opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

QFont Look::font(const QFont &base, int pixels, QFont::Weight weight)
{
    QFont result = base;
    result.setPixelSize(pixels);
    result.setWeight(weight);
    return result;
}

QFont Look::font(int pixels, QFont::Weight weight)
{
    return font(QGuiApplication::font(), pixels, weight);
}

double Look::contrast(const QColor &a, const QColor &b)
{
    double lighter = luminance(a);
    double darker = luminance(b);
    if (lighter < darker)
        std::swap(lighter, darker);
    return (lighter + 0.05) / (darker + 0.05);
}

QColor Look::over(const QColor &color, const QColor &background)
{
    const QColor top = color.toRgb();
    const QColor bottom = background.toRgb();
    const float alpha = top.alphaF();
    return QColor::fromRgbF(top.redF() * alpha + bottom.redF() * (1 - alpha),
        top.greenF() * alpha + bottom.greenF() * (1 - alpha), top.blueF() * alpha + bottom.blueF() * (1 - alpha));
}

QColor Look::buttonFace(const QPalette &palette)
{
    const QColor button = palette.color(QPalette::Button);
    return button.lightness() < 128 ? button.lighter(140) : button;
}

QColor Look::readableOn(const QColor &role, const QColor &background, double minimumContrast)
{
    QColor variant = over(role, background);
    if (contrast(variant, background) >= minimumContrast)
        return role;
    // Towards white on a dark background, towards black on a light one.
    const bool lighter = contrast(Qt::white, background) > contrast(Qt::black, background);
    float hue = 0;
    float saturation = 0;
    float lightness = 0;
    variant.getHslF(&hue, &saturation, &lightness);
    // A grey has no hue.
    hue = std::max(0.0f, hue);
    constexpr float step = 0.01f;
    while (contrast(variant, background) < minimumContrast && lightness > 0 && lightness < 1) {
        lightness = lighter ? std::min(1.0f, lightness + step) : std::max(0.0f, lightness - step);
        variant = QColor::fromHslF(hue, saturation, lightness);
    }
    return variant;
}
