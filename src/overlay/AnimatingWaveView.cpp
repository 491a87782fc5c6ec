/*
 * Draws a row of bars whose heights follow a moving sine wave. barRects is a pure function of the
 * parameters, the canvas size and a time in seconds; paintEvent feeds it the widget's size and the
 * clock's time, so the wave's position comes from the clock and not from how many frames were
 * drawn. Showing the view starts a frame timer at the screen's refresh interval, hiding stops it,
 * and each tick only schedules a repaint.
 */
#include "AnimatingWaveView.h"

#include "WaveBars.h"
#include "platform/clock/Clock.h"

#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

// The reference date of the wave's phase: 2001-01-01 00:00 UTC.
constexpr qint64 referenceDateMs = 978307200000;

// Converts the screen's refresh rate to a timer interval, treating a missing screen or
// non-positive rate as 60 Hz and clamping to 4–50 ms: 60 Hz gives 17 ms, 144 Hz gives 7 ms, 10 Hz
// is clamped to 50 ms.
int frameIntervalMs(const QWidget *widget)
{
    const QScreen *screen = widget->screen();
    const qreal rate = screen ? screen->refreshRate() : 60;
    return std::clamp(static_cast<int>(std::lround(1000 / (rate > 0 ? rate : 60))), 4, 50);
}

} // namespace

AnimatingWaveView::AnimatingWaveView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AnimatingWaveView::setParameters(const Parameters &parameters)
{
    m_parameters = parameters;
    update();
}

void AnimatingWaveView::setDrawingOpacity(qreal opacity)
{
    m_opacity = opacity;
    update();
}

QList<QRectF> AnimatingWaveView::barRects(const Parameters &parameters, qreal width, qreal height, double seconds)
{
    const qreal stride = parameters.barWidth + parameters.barGap;
    if (!(stride > 0) || !std::isfinite(width))
        return {};
    // Fits as many whole strides as the width holds, and centres the row: width 100 with bar 3 and
    // gap 2 gives stride 5, 20 bars spanning 98 pixels, left edge 1. A width below one stride
    // still yields one bar, starting left of zero.
    const int count = std::max(1, static_cast<int>(std::floor(width / stride)));
    const qreal left = (width - (count * stride - parameters.barGap)) / 2;
    QList<QRectF> bars;
    bars.reserve(count);
    for (int index = 0; index < count; ++index) {
        // Neighbouring bars are 0.45 radians apart and the wave moves 4 radians per second; the
        // result lies in 0…1.
        const double wave = (std::sin(0.45 * index + 4 * seconds) + 1) / 2;
        // Heights run from 12% to 94% of the view, never below 4 pixels, each bar centred
        // vertically.
        const qreal barHeight = std::max<qreal>(4, height * (0.12 + 0.82 * wave));
        bars.append(QRectF(left + index * stride, (height - barHeight) / 2, parameters.barWidth, barHeight));
    }
    return bars;
}

double AnimatingWaveView::clockSeconds()
{
    return double(Clock::current().now().toMSecsSinceEpoch() - referenceDateMs) / 1000.0;
}

void AnimatingWaveView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    for (const QRectF &bar : barRects(m_parameters, width(), height(), clockSeconds()))
        drawWaveBar(painter, bar, m_parameters.barColor);
}

void AnimatingWaveView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // start restarts a running QBasicTimer, so repeated show events keep a single timer.
    m_frameTimer.start(frameIntervalMs(this), Qt::PreciseTimer, this);
}

void AnimatingWaveView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_frameTimer.stop();
}

void AnimatingWaveView::timerEvent(QTimerEvent *event)
{
    // Other timers on the widget go to the base class; the frame timer just asks for a repaint,
    // which reads the clock anew.
    if (event->timerId() != m_frameTimer.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    update();
}
