#include "SettingsColors.h"

const QColor &SettingsColors::settingsAccentColor()
{
    static const QColor color = QColor::fromRgbF(0.36f, 0.36f, 0.44f);
    return color;
}

const QColor &SettingsColors::brandAccentColor()
{
    static const QColor color(108, 99, 255);
    return color;
}

const QColor &SettingsColors::grantedColor()
{
    static const QColor color(52, 199, 89);
    return color;
}

QColor SettingsColors::withOpacity(QColor color, double opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

QColor SettingsColors::primary(const QPalette &palette, double opacity)
{
    return withOpacity(palette.color(QPalette::WindowText), opacity);
}

QColor SettingsColors::secondary(const QPalette &palette)
{
    return primary(palette, 0.55);
}

QColor SettingsColors::tertiary(const QPalette &palette)
{
    return primary(palette, 0.35);
}

QColor SettingsColors::quaternary(const QPalette &palette)
{
    return primary(palette, 0.22);
}

QColor SettingsColors::regularMaterial(const QPalette &palette)
{
    return withOpacity(palette.color(QPalette::Base), 0.72);
}
