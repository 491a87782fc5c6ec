#pragma once

#include "services/model/HUDOverlayStyle.h"

#include <QColor>

// The colours of the overlay card in one overlay style.
struct HUDStyle
{
    QColor cardBackground;
    QColor borderColor;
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

    // The brand accent, sRGB (108, 99, 255).
    static QColor brandAccent() { return QColor(108, 99, 255); }
    // Colours that do not depend on the style.
    static QColor stopColor() { return QColor(255, 59, 48, qRound(0.9 * 255)); }
    static QColor recordingDotColor() { return QColor(255, 59, 48); }
    static QColor missingIconDotColor() { return QColor(255, 59, 48, qRound(0.85 * 255)); }
    static QColor checkMarkColor() { return QColor::fromRgbF(0.28f, 0.72f, 0.5f); }
};
