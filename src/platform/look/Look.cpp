/*
 * Gives every window the same fixed colours, font sizes and contrast tools. contrast() compares
 * the luminance of two colours, and over() flattens a translucent colour onto its background.
 * readableOn() uses both to move a colour's HSL lightness towards white or black until it reaches
 * the required ratio. inkButtonPalette() builds on readableOn() and buttonFace(): while the
 * readable text has lost too much saturation, it darkens or lightens the button colour a step at a
 * time, then writes the text into all three colour groups.
 */
#include "Look.h"

#include <QGuiApplication>

#include <cmath>
#include <utility>

namespace {

// The relative luminance of an sRGB colour.
double luminance(const QColor &color)
{
    // Turns a gamma-encoded channel (0–1) into linear light: a straight segment near black, a 2.4
    // power curve above it.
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
    // Scales rather than replaces the alpha: a colour at alpha 0.5 with opacity 0.4 ends at 0.2.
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
    // Putting the brighter luminance on top keeps the ratio at 1 or more whatever the argument
    // order, and the 0.05 offset keeps pure black from dividing by zero.
    return (lighter + 0.05) / (darker + 0.05);
}

QColor Look::over(const QColor &color, const QColor &background)
{
    const QColor top = color.toRgb();
    const QColor bottom = background.toRgb();
    const float alpha = top.alphaF();
    // Example: red (1, 0, 0) at alpha 0.5 over white gives (1, 0.5, 0.5). The result is opaque
    // because fromRgbF is given no alpha.
    return QColor::fromRgbF(top.redF() * alpha + bottom.redF() * (1 - alpha),
        top.greenF() * alpha + bottom.greenF() * (1 - alpha), top.blueF() * alpha + bottom.blueF() * (1 - alpha));
}

QColor Look::buttonFace(const QPalette &palette)
{
    const QColor button = palette.color(QPalette::Button);
    // A button colour of lightness below 128 counts as a dark palette; lighter(140) makes it 40 %
    // brighter.
    return button.lightness() < 128 ? button.lighter(140) : button;
}

QColor Look::readableOn(const QColor &role, const QColor &background, double minimumContrast)
{
    // The test uses the flattened colour, but a role that already reads is returned as given,
    // translucency included.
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
    // Pure white or black has nowhere to go but the other way, which the first step takes.
    while (contrast(variant, background) < minimumContrast && (lighter ? lightness < 1 : lightness > 0)) {
        // Steps of 0.01 in lightness bound the loop to about 100 rounds.
        lightness = lighter ? std::min(1.0f, lightness + step) : std::max(0.0f, lightness - step);
        variant = QColor::fromHslF(hue, saturation, lightness);
    }
    if (contrast(variant, background) < minimumContrast) {
        // White (or black) itself in the right direction, when the hue could not get there.
        const QColor extreme = lighter ? QColor(Qt::white) : QColor(Qt::black);
        if (contrast(extreme, background) > contrast(variant, background))
            variant = extreme;
    }
    return variant;
}

QColor Look::readableOn(const QColor &role, std::initializer_list<QColor> backgrounds, double minimumContrast)
{
    QColor variant = role;
    for (const QColor &background : backgrounds)
        variant = readableOn(variant, background, minimumContrast);
    return variant;
}

bool Look::keepsItsColour(const QColor &variant, const QColor &role)
{
    // The bar is capped at 0.5: a role of saturation 0.3 needs 0.3, a fully saturated one only
    // 0.5.
    return variant.hsvSaturationF() >= std::min(0.5f, role.hsvSaturationF());
}

QPalette Look::inkButtonPalette(QPalette palette, const QColor &ink, double minimumContrast)
{
    QColor text = readableOn(ink, buttonFace(palette), minimumContrast);
    const bool dark = palette.color(QPalette::Button).lightness() < 128;
    // At most 40 rounds; if none keeps the colour, the last variant found is used as the text
    // anyway.
    for (int step = 0; step < 40 && !keepsItsColour(text, ink); ++step) {
        const QColor button = palette.color(QPalette::Button);
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            palette.setColor(group, QPalette::Button, dark ? button.darker(108) : button.lighter(108));
        text = readableOn(ink, buttonFace(palette), minimumContrast);
    }
    palette.setColor(QPalette::Active, QPalette::ButtonText, text);
    palette.setColor(QPalette::Inactive, QPalette::ButtonText, text);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, withOpacity(text, 0.4));
    return palette;
}
