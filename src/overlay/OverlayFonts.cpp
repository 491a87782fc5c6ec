#include "OverlayFonts.h"

#include <QGuiApplication>

QFont overlayFont(int pointSize, QFont::Weight weight)
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(pointSize);
    font.setWeight(weight);
    return font;
}
