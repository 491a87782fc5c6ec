#pragma once

#include <QColor>
#include <QPointF>
#include <QString>
#include <QWidget>

class QPainter;

// The glossy icon tile: a rounded square in a colour (a gradient from the colour at the top left
// to the colour at 72 % at the bottom right, or a plain fill), a white gloss over its upper half,
// and a white symbol with a soft white shadow in its middle.
class GlossyIconTile : public QWidget
{
    Q_OBJECT
public:
    struct Look
    {
        QColor color;
        int size = 22;
        qreal cornerRadius = 6;
        int symbolSize = 11;
        // Opacity of the white at the gloss's top edge.
        double glossOpacity = 0.22;
        // False: the tile is filled with `color` alone, without the diagonal gradient.
        bool gradientFill = true;
        double shadowOpacity = 0.9;
        qreal shadowRadius = 5;
        QPointF shadowOffset {0, 0};
    };

    GlossyIconTile(QString iconName, Look look, QWidget *parent = nullptr);

    const QString &iconName() const { return m_iconName; }
    const Look &look() const { return m_look; }
    void setIconName(const QString &iconName);
    void setColor(const QColor &color);
    void setSymbolSize(int size);

    // Draws a tile of `look` with the symbol `iconName` into `rect`.
    static void paint(QPainter &painter, const QRectF &rect, const Look &look, const QString &iconName, qreal dpr);

    QSize sizeHint() const override { return QSize(m_look.size, m_look.size); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_iconName;
    Look m_look;
};
