/*
 * Derives the settings window's colours from the palette and Look. The fixed accent colours are
 * cached in function-local statics on first use. Text and line tints fade WindowText to an
 * opacity, and the text tints are then passed to Look::readableOn against both the window and the
 * material surface.
 */
#include "SettingsColors.h"

#include "platform/look/Look.h"

const QColor &SettingsColors::settingsAccentColor()
{
    // The static is set once, on the first call, and later calls return that same colour.
    static const QColor color = Look::settingsAccent();
    return color;
}

const QColor &SettingsColors::brandAccentColor()
{
    static const QColor color = Look::brandAccent();
    return color;
}

const QColor &SettingsColors::grantedColor()
{
    static const QColor color = Look::successGreen();
    return color;
}

QColor SettingsColors::withOpacity(QColor color, double opacity)
{
    return Look::withOpacity(color, opacity);
}

QColor SettingsColors::primary(const QPalette &palette, double opacity)
{
    return withOpacity(palette.color(QPalette::WindowText), opacity);
}

QColor SettingsColors::readableText(const QPalette &palette, const QColor &color, QFont::Weight weight)
{
    return Look::readableOn(
        color, {palette.color(QPalette::Window), materialSurface(palette)}, Look::Contrast::forTextColour(weight));
}

QColor SettingsColors::secondary(const QPalette &palette)
{
    // Secondary, tertiary and quaternary fade the text to 55, 35 and 22 % before the contrast
    // adjustment.
    return readableText(palette, primary(palette, 0.55));
}

QColor SettingsColors::tertiary(const QPalette &palette)
{
    return readableText(palette, primary(palette, 0.35));
}

QColor SettingsColors::quaternary(const QPalette &palette)
{
    return readableText(palette, primary(palette, 0.22));
}

QColor SettingsColors::separator(const QPalette &palette)
{
    // A window lightness below 128 counts as dark, and a dark window gets a stronger line at 20 %
    // instead of 12 %.
    const bool dark = palette.color(QPalette::Window).lightness() < 128;
    return primary(palette, dark ? 0.2 : 0.12);
}

QColor SettingsColors::regularMaterial(const QPalette &palette)
{
    return withOpacity(palette.color(QPalette::Base), 0.72);
}

QColor SettingsColors::materialSurface(const QPalette &palette)
{
    // Composites the 72 % material over the window colour to give the opaque colour that the
    // material actually shows.
    return Look::over(regularMaterial(palette), palette.color(QPalette::Window));
}
