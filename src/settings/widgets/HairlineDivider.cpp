/*
 * A strip one pixel high that stretches horizontally and fills itself with the palette's separator
 * colour.
 */
#include "HairlineDivider.h"

#include "SettingsColors.h"

#include <QPainter>

HairlineDivider::HairlineDivider(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void HairlineDivider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), SettingsColors::separator(palette()));
}
