/*
 * Holds one overlay style's colours: card, border and level bar first, then the text, highlight
 * and control colours. of() fills them from a style and an accent, and the static helpers give the
 * few colours shared by all styles.
 */
#pragma once

#include "platform/look/Look.h"
#include "services/model/HUDOverlayStyle.h"

#include <QColor>

// The colours of the overlay card in one overlay style.
struct HUDStyle
{
    QColor cardBackground;
    QColor borderColor;
    // A width of 0 turns the card border off.
    qreal borderWidth = 1;
    QColor levelBarColor;

    QColor statusColor;
    QColor finishedTextColor;
    QColor stableColor;
    QColor newColor;
    QColor highlightFill;
    QColor highlightStroke;
    QColor controlFill;
    QColor controlOutline;
    QColor controlLabelColor;

    static HUDStyle of(HUDOverlayStyle style, const QColor &accent);

    static QColor brandAccent() { return Look::brandAccent(); }
    // Colours that do not depend on the style.
    static QColor stopColor() { return Look::withOpacity(Look::alertRed(), 0.9); }
    static QColor recordingDotColor() { return Look::alertRed(); }
    static QColor missingIconDotColor() { return Look::withOpacity(Look::alertRed(), 0.85); }
    static QColor checkMarkColor() { return QColor::fromRgbF(0.28f, 0.72f, 0.5f); }
};
