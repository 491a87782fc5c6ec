/*
 * Builds a step's header tile from a single size, scaling the tile's corner, symbol and shadow
 * with it.
 */
#include "StepIcon.h"

StepIcon::StepIcon(const QString &systemName, const QColor &color, qreal size, QWidget *parent)
    : IconTile(systemName, color, lookForSize(size), parent)
{ }

IconTile::Look StepIcon::lookForSize(qreal size)
{
    Look look;
    look.size = size;
    // For size 72, the corner is 15.84, the symbol is 30.24 points, and the shadow has radius
    // 12.96 with offset 5.76.
    look.cornerRadius = size * 0.22;
    look.glossOpacity = 0.28;
    look.symbolPointSize = size * 0.42;
    look.shadow = Shadow {0.38, size * 0.18, size * 0.08};
    look.symbolShadowOpacity = 0.22;
    look.symbolShadowOffsetY = 1;
    return look;
}
