#include "Look.h"

#include <QGuiApplication>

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
