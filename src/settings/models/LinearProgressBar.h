#pragma once

#include <QWidget>

// A slim determinate progress bar: a faint track with the filled part in a tint colour.
class LinearProgressBar : public QWidget
{
    Q_OBJECT
public:
    explicit LinearProgressBar(QColor tint, QWidget *parent = nullptr);

    // The fraction done, clamped to 0–1 when drawn.
    double value() const { return m_value; }
    void setValue(double value);

    QSize sizeHint() const override { return QSize(54, 6); }
    QSize minimumSizeHint() const override { return QSize(8, 6); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_tint;
    double m_value = 0;
};
