#pragma once

#include "IconTile.h"

// The header icon of every wizard step: a glossy tile whose corner radius, symbol size and
// shadow are fractions of its edge `size`.
class StepIcon : public IconTile
{
    Q_OBJECT
public:
    StepIcon(const QString &systemName, const QColor &color, qreal size, QWidget *parent = nullptr);

    static Look lookForSize(qreal size);
};
