#pragma once

#include <QBasicTimer>
#include <QColor>
#include <QList>
#include <QRectF>
#include <QWidget>

// A row of bars whose heights follow a sine wave travelling along them, centred in the view.
// The wave's phase is the current clock's time, so it moves on its own; the view repaints at
// the display's frame rate only while it is visible.
class AnimatingWaveView : public QWidget
{
    Q_OBJECT
public:
    struct Parameters
    {
        QColor barColor;
        qreal barWidth = 3;
        qreal barGap = 2;
    };

    explicit AnimatingWaveView(QWidget *parent = nullptr);

    void setParameters(const Parameters &parameters);
    void setDrawingOpacity(qreal opacity);
    // Whether frames are being drawn (only while the view is visible).
    bool isAnimating() const { return m_frameTimer.isActive(); }

    // The bars for a canvas of `width` × `height` at clock time `seconds`. At least one bar is
    // drawn; a stride of zero or less, or a width that is not finite, draws nothing.
    static QList<QRectF> barRects(const Parameters &parameters, qreal width, qreal height, double seconds);
    // The current clock's time in seconds since the wave's reference date.
    static double clockSeconds();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    Parameters m_parameters;
    qreal m_opacity = 1;
    QBasicTimer m_frameTimer;
};
