/*
 * Passes font requests straight to the platform's Look font helper.
 */
#include "OverlayFonts.h"

#include "platform/look/Look.h"

QFont overlayFont(int pointSize, QFont::Weight weight)
{
    return Look::font(pointSize, weight);
}
