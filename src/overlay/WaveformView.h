#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QWidget>

// The microphone level as a row of bars: the newest levels that fit, oldest leftmost, starting
// at the left edge; each bar's height follows its level times `gain`, centred vertically.
class WaveformView : public QWidget
{
    Q_OBJECT
public:
    struct Parameters
    {
        QColor barColor;
        qreal gain = 1;
        qreal barWidth = 3;
        qreal barGap = 2;
        qreal minBarHeight = 4;
    };

    explicit WaveformView(QWidget *parent = nullptr);

    void setAmplitudeHistory(const QList<float> &amplitudeHistory);
    void setParameters(const Parameters &parameters);
    // The opacity the whole view is drawn with.
    void setDrawingOpacity(qreal opacity);

    // The bars for a canvas of `width` × `height`: the last n levels, n being the number of
    // bars that fit. A stride of zero or less, or a width that is not finite, draws nothing.
    static QList<QRectF> barRects(
        const QList<float> &amplitudeHistory, const Parameters &parameters, qreal width, qreal height);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<float> m_amplitudeHistory;
    Parameters m_parameters;
    qreal m_opacity = 1;
};
