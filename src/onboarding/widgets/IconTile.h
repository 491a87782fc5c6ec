#pragma once

#include <QColor>
#include <QPainter>
#include <QString>
#include <QWidget>

#include <optional>

// The glossy icon tile: a rounded square filled with a diagonal gradient of its colour (full at
// the top-leading corner, 0.72 opacity at the bottom-trailing one), a white gloss fading out by
// half height, and a white symbol with a faint shadow. The tile's own shadow, when it has one,
// is painted outside the widget and takes no layout space.
class IconTile : public QWidget
{
    Q_OBJECT
public:
    struct Shadow
    {
        qreal opacity = 0.3; // of the tile colour
        qreal radius = 4;
        qreal offsetY = 2;
    };

    struct Look
    {
        qreal size = 34;
        qreal cornerRadius = 8;
        qreal glossOpacity = 0.22;
        // The symbol's point size; the theme icon is drawn in a box a little larger, since
        // theme icons leave a margin around their glyph.
        qreal symbolPointSize = 14;
        std::optional<Shadow> shadow;
        qreal symbolShadowOpacity = 0.2;
        qreal symbolShadowOffsetY = 1;
    };

    IconTile(QString symbol, QColor color, Look look, QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString &symbol);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    const Look &look() const { return m_look; }

    QSize sizeHint() const override;

    // The tile's fill and gloss inside `rect`: shared by the tiles that are not widgets.
    static void paintTile(
        QPainter &painter, const QRectF &rect, const QColor &color, qreal cornerRadius, qreal glossOpacity);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyShadow();

    QString m_symbol;
    QColor m_color;
    Look m_look;
};
