/*
 * Keeps the latest amplitude history, bar parameters and drawing opacity, repainting after each
 * change; barRects turns them into bar rectangles and paintEvent draws each one with drawWaveBar.
 */
#include "WaveformView.h"

#include "WaveBars.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

WaveformView::WaveformView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void WaveformView::setAmplitudeHistory(const QList<float> &amplitudeHistory)
{
    m_amplitudeHistory = amplitudeHistory;
    update();
}

void WaveformView::setParameters(const Parameters &parameters)
{
    m_parameters = parameters;
    update();
}

void WaveformView::setDrawingOpacity(qreal opacity)
{
    m_opacity = opacity;
    update();
}

QList<QRectF> WaveformView::barRects(
    const QList<float> &amplitudeHistory, const Parameters &parameters, qreal width, qreal height)
{
    const qreal stride = parameters.barWidth + parameters.barGap;
    // The negated comparison also rejects a stride that is not a number.
    if (!(stride > 0) || !std::isfinite(width) || width <= 0)
        return {};
    // Width 100 with stride 5 fits 20 bars; with 30 levels stored, only the last 20 are drawn.
    const qsizetype fitting = static_cast<qsizetype>(std::floor(width / stride));
    const qsizetype count = std::min(fitting, amplitudeHistory.size());
    QList<QRectF> bars;
    bars.reserve(count);
    // Offset so the newest levels are taken, the oldest of them leftmost.
    const qsizetype first = amplitudeHistory.size() - count;
    for (qsizetype index = 0; index < count; ++index) {
        const qreal value = qreal(amplitudeHistory.at(first + index)) * parameters.gain;
        // A level that is not a number draws the smallest bar.
        const qreal fraction = std::isnan(value) ? 0 : value;
        // Levels at or above 1 are capped at the full height, and small or negative ones are
        // raised to minBarHeight; height 40 and level 0.5 give a 20-high bar at y 10.
        const qreal barHeight = fraction < 1 ? std::max(parameters.minBarHeight, height * fraction)
                                             : std::max(parameters.minBarHeight, height);
        bars.append(QRectF(index * stride, (height - barHeight) / 2, parameters.barWidth, barHeight));
    }
    return bars;
}

void WaveformView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The opacity applies to the whole painter, on top of each bar's gradient alpha.
    painter.setOpacity(m_opacity);
    for (const QRectF &bar : barRects(m_amplitudeHistory, m_parameters, width(), height()))
        drawWaveBar(painter, bar, m_parameters.barColor);
}
