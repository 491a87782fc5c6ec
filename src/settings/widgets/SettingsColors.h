#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

// The colours of the settings window, from the application's look (platform/look) where the
// other windows share them.
namespace SettingsColors {

// The settings window's own accent: card icons, permission tiles and buttons, the boost slider.
const QColor &settingsAccentColor();

// The brand accent: the Models and About tabs and the insertion-method picker.
const QColor &brandAccentColor();

// The "granted" green.
const QColor &grantedColor();

// `color` at `opacity` (0–1) of its own alpha.
QColor withOpacity(QColor color, double opacity);

// The text colour of `palette` at `opacity`: the primary colour at an opacity.
QColor primary(const QPalette &palette, double opacity = 1.0);
// `color` as text of `weight` in the settings window: the variant that reads on the window and
// on its cards (Look::readableOn).
QColor readableText(const QPalette &palette, const QColor &color, QFont::Weight weight = QFont::Normal);
// The secondary, tertiary and quaternary text styles, each readable as body text on the window
// and on its cards: on a palette where a style's own opacity would not read, it is as strong as
// reading takes.
QColor secondary(const QPalette &palette);
QColor tertiary(const QPalette &palette);
QColor quaternary(const QPalette &palette);
// The colour of dividers: the text colour, faint; a little stronger on a dark palette, where
// the same opacity shows less.
QColor separator(const QPalette &palette);
// The regular material: the base colour over the window, slightly translucent.
QColor regularMaterial(const QPalette &palette);
// What the regular material shows on the window: the surface of cards and capsule buttons,
// which colours drawn on them are measured against.
QColor materialSurface(const QPalette &palette);

} // namespace SettingsColors

// The settings accent under the name the rest of the settings window uses.
inline const QColor &settingsAccentColor()
{
    return SettingsColors::settingsAccentColor();
}
