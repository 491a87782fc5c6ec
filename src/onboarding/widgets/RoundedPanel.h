#pragma once

#include <QColor>
#include <QPainter>
#include <QWidget>

// A widget drawn on a rounded rectangle with a fill and a thin outline; its children are laid
// out on top (badges, cards, pills, the how-to box).
class RoundedPanel : public QWidget
{
    Q_OBJECT
public:
    struct Look
    {
        qreal cornerRadius = 8;
        QColor fill;
        QColor stroke;
        qreal strokeWidth = 0.5;
    };

    explicit RoundedPanel(Look look, QWidget *parent = nullptr);

    const Look &look() const { return m_look; }
    void setLook(const Look &look);

    // Fills `rect` and outlines it just inside its edge.
    static void paintPanel(QPainter &painter, const QRectF &rect, const Look &look);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Look m_look;
};
