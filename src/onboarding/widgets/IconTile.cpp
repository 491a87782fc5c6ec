/*
 * Paints a square tile from a Look: a gradient-filled rounded square with a gloss, a centred white
 * symbol with an optional darker offset copy beneath it, and an optional drop shadow. The
 * constructor fixes the widget to the Look's rounded size. setColor also refreshes the shadow,
 * whose colour derives from the tile colour, while setSymbol only repaints. paintTile is static,
 * so other painters can draw the same fill without a widget.
 */
#include "IconTile.h"

#include "WizardIcons.h"
#include "WizardStyle.h"

#include <QGraphicsDropShadowEffect>
#include <QLinearGradient>
#include <QPainterPath>

#include <cmath>

namespace {

// Theme icons keep a margin of about a sixth of their box around the glyph.
constexpr qreal symbolBoxScale = 1.2;

} // namespace

IconTile::IconTile(QString symbol, QColor color, Look look, QWidget *parent)
    : QWidget(parent)
    , m_symbol(std::move(symbol))
    , m_color(color)
    , m_look(look)
{
    // The edge rounds to whole pixels (34.4 gives a 34 by 34 widget), while painting uses the
    // unrounded size.
    const int edge = int(std::lround(m_look.size));
    setFixedSize(edge, edge);
    // The corners outside the rounded square let the parent show through.
    setAttribute(Qt::WA_TranslucentBackground);
    applyShadow();
}

void IconTile::setSymbol(const QString &symbol)
{
    // Equal values return early, so no repaint is queued.
    if (m_symbol == symbol)
        return;
    m_symbol = symbol;
    update();
}

void IconTile::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    applyShadow();
    update();
}

QSize IconTile::sizeHint() const
{
    const int edge = int(std::lround(m_look.size));
    return {edge, edge};
}

void IconTile::applyShadow()
{
    // A Look without a shadow removes whatever effect the widget holds.
    if (!m_look.shadow) {
        setGraphicsEffect(nullptr);
        return;
    }
    // An existing drop shadow is reused, so colour changes only retint it; any other kind of
    // effect is replaced by a new shadow.
    auto *effect = qobject_cast<QGraphicsDropShadowEffect *>(graphicsEffect());
    if (!effect) {
        effect = new QGraphicsDropShadowEffect(this);
        setGraphicsEffect(effect);
    }
    // A shadow radius is about half the blur's extent.
    effect->setBlurRadius(m_look.shadow->radius * 2);
    effect->setOffset(0, m_look.shadow->offsetY);
    effect->setColor(WizardStyle::withAlpha(m_color, m_look.shadow->opacity));
}

void IconTile::paintTile(
    QPainter &painter, const QRectF &rect, const QColor &color, qreal cornerRadius, qreal glossOpacity)
{
    // Save and restore keep the caller's painter state intact, because paintTile also runs on
    // painters it does not own.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QPainterPath shape;
    shape.addRoundedRect(rect, cornerRadius, cornerRadius);

    QLinearGradient fill(rect.topLeft(), rect.bottomRight());
    // The alpha runs from the colour's own at the top left down to 72% of it at the bottom right,
    // e.g. from 1 to 0.72.
    fill.setColorAt(0, WizardStyle::withAlpha(color, color.alphaF()));
    fill.setColorAt(1, WizardStyle::withAlpha(color, color.alphaF() * 0.72));
    painter.fillPath(shape, fill);

    // The gloss is vertical: white at glossOpacity at the top, fully transparent from half height
    // down.
    QLinearGradient gloss(rect.topLeft(), rect.bottomLeft());
    gloss.setColorAt(0, WizardStyle::withAlpha(Qt::white, glossOpacity));
    gloss.setColorAt(0.5, WizardStyle::withAlpha(Qt::white, 0));
    gloss.setColorAt(1, WizardStyle::withAlpha(Qt::white, 0));
    painter.fillPath(shape, gloss);
    painter.restore();
}

void IconTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF tile(0, 0, m_look.size, m_look.size);
    paintTile(painter, tile, m_color, m_look.cornerRadius, m_look.glossOpacity);

    // With the defaults, a 14 point symbol is drawn in a 16.8 pixel box, centred in the 34 pixel
    // tile 8.6 from each edge.
    const qreal box = m_look.symbolPointSize * symbolBoxScale;
    const qreal dpr = devicePixelRatioF();
    const QPixmap symbol = WizardIcons::tinted(m_symbol, box, Qt::white, dpr);
    // An unknown symbol still gets its tile painted; only the glyph is missing.
    if (symbol.isNull())
        return;
    const QPointF origin((m_look.size - box) / 2, (m_look.size - box) / 2);
    if (m_look.symbolShadowOpacity > 0) {
        // The black copy is drawn first and shifted down, so the white symbol covers it except
        // along its lower edge.
        const QPixmap shade = WizardIcons::tinted(m_symbol, box, Qt::black, dpr);
        painter.setOpacity(m_look.symbolShadowOpacity);
        painter.drawPixmap(origin + QPointF(0, m_look.symbolShadowOffsetY), shade);
        // The opacity is reset so the white symbol draws fully opaque.
        painter.setOpacity(1);
    }
    painter.drawPixmap(origin, symbol);
}
