/*
 * Maps each overlay style to its colours in two passes. The switch sets the card, border and
 * level-bar colours per style. Then light gets dark-on-light text and control colours, and every
 * other style gets the light-on-dark set. Colours are built from grey levels and alphas in the 0–1
 * range.
 */
#include "HUDStyle.h"

namespace {

QColor grey(float level, float alpha = 1)
{
    return QColor::fromRgbF(level, level, level, alpha);
}

QColor white(float alpha)
{
    return grey(1, alpha);
}

QColor black(float alpha)
{
    return grey(0, alpha);
}

// Without a compositor's blur the two translucent materials are dark tints, so that the
// light texts of these styles stay readable over any background.
QColor ultraThinMaterial()
{
    return QColor::fromRgbF(0.11f, 0.11f, 0.13f, 0.78f);
}

QColor thinMaterial()
{
    return QColor::fromRgbF(0.11f, 0.11f, 0.13f, 0.86f);
}

} // namespace

HUDStyle HUDStyle::of(HUDOverlayStyle style, const QColor &accent)
{
    // The system and minimal styles use this fixed violet for the level bars, not the accent.
    const QColor violet(160, 140, 255);
    HUDStyle look;
    switch (style) {
    case HUDOverlayStyle::system: {
        look.cardBackground = ultraThinMaterial();
        // In the system style the border is the caller's accent at 30% opacity.
        QColor border = accent;
        border.setAlphaF(0.3f);
        look.borderColor = border;
        look.borderWidth = 1;
        look.levelBarColor = violet;
        break;
    }
    case HUDOverlayStyle::dark:
        look.cardBackground = grey(0.08f, 0.96f);
        look.borderColor = white(0.1f);
        look.borderWidth = 1;
        look.levelBarColor = grey(0.92f);
        break;
    case HUDOverlayStyle::light:
        look.cardBackground = white(0.96f);
        look.borderColor = black(0.1f);
        look.borderWidth = 1;
        look.levelBarColor = grey(0.12f);
        break;
    case HUDOverlayStyle::minimal:
        look.cardBackground = thinMaterial();
        // The minimal card has no border; HUDView skips the stroke when the width or the alpha is
        // zero.
        look.borderColor = Qt::transparent;
        look.borderWidth = 0;
        look.levelBarColor = violet;
        break;
    }

    // Only light has a pale card, so every other style, including system and minimal with their
    // dark tints, takes the white text colours.
    if (style == HUDOverlayStyle::light) {
        look.statusColor = black(0.62f);
        look.finishedTextColor = black(0.88f);
        look.stableColor = black(0.88f);
        look.newColor = black(1);
        look.highlightFill = black(0.07f);
        look.highlightStroke = black(0.1f);
        look.controlFill = black(0.07f);
        look.controlOutline = black(0.28f);
        look.controlLabelColor = black(0.65f);
    } else {
        look.statusColor = white(0.5f);
        look.finishedTextColor = white(0.8f);
        look.stableColor = white(0.8f);
        look.newColor = white(1);
        look.highlightFill = white(0.11f);
        look.highlightStroke = white(0.16f);
        look.controlFill = white(0.14f);
        look.controlOutline = white(0.3f);
        look.controlLabelColor = white(0.75f);
    }
    return look;
}
