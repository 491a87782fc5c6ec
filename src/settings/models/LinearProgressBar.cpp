/*
 * Paints a 4-pixel rounded track centred vertically, then overlays a rounded fill in the tint
 * colour whose width follows the clamped value. setValue repaints only when the stored value
 * actually changes.
 */
#include "LinearProgressBar.h"

#include "settings/widgets/SettingsColors.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

LinearProgressBar::LinearProgressBar(QColor tint, QWidget *parent)
    : QWidget(parent)
    , m_tint(tint)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void LinearProgressBar::setValue(double value)
{
    // NaN never compares equal to itself, so setting NaN always stores it and repaints.
    if (m_value == value)
        return;
    m_value = value;
    update();
}

void LinearProgressBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal barHeight = 4;
    const QRectF track(0, (height() - barHeight) / 2.0, width(), barHeight);
    QPainterPath trackPath;
    trackPath.addRoundedRect(track, barHeight / 2, barHeight / 2);
    painter.fillPath(trackPath, SettingsColors::primary(palette(), 0.1));
    // NaN draws as empty; values above 1 fill the whole track, and values at or below 0 draw only
    // the track.
    const double fraction = std::isnan(m_value) ? 0.0 : std::clamp(m_value, 0.0, 1.0);
    if (fraction <= 0)
        return;
    QRectF filled = track;
    // The fill is never narrower than its own 4-pixel height, so a fraction like 0.001 still shows
    // a round dot instead of a sliver.
    filled.setWidth(std::max(barHeight, track.width() * fraction));
    QPainterPath filledPath;
    filledPath.addRoundedRect(filled, barHeight / 2, barHeight / 2);
    painter.fillPath(filledPath, m_tint);
}
