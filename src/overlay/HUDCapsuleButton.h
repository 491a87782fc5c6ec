#pragma once

#include <QAbstractButton>
#include <QColor>

// The overlay's Copy button: a symbol and a short label on a filled, outlined capsule. It
// never takes focus.
class HUDCapsuleButton : public QAbstractButton
{
    Q_OBJECT
public:
    struct Look
    {
        QString iconName;
        QColor labelColor;
        QColor fill;
        QColor outline;

        bool operator==(const Look &) const = default;
    };

    explicit HUDCapsuleButton(const QString &label, QWidget *parent = nullptr);

    void setLook(const Look &look);
    const Look &look() const { return m_look; }

    // Where the symbol is drawn.
    QRectF symbolRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool hitButton(const QPoint &position) const override;
    void paintEvent(QPaintEvent *event) override;

private:
    Look m_look;
};
