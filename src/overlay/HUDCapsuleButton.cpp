/*
 * Draws a capsule-shaped button with a tinted symbol followed by its text. The size hint is built
 * from the same padding, icon size and label font that paintEvent uses, so the two stay in step;
 * setLook swaps the colours and symbol and repaints only when something changed. Clicks count only
 * inside the rounded shape.
 */
#include "HUDCapsuleButton.h"

#include "OverlayFonts.h"
#include "OverlayIcons.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr int iconPixels = 13;
constexpr qreal spacing = 4;
constexpr qreal horizontalPadding = 10;
constexpr qreal verticalPadding = 5;
constexpr qreal outlineWidth = 0.5;

QFont labelFont()
{
    return overlayFont(11, QFont::Medium);
}

QPainterPath capsule(const QRectF &bounds)
{
    QPainterPath path;
    const qreal radius = bounds.height() / 2;
    path.addRoundedRect(bounds, radius, radius);
    return path;
}

} // namespace

HUDCapsuleButton::HUDCapsuleButton(const QString &label, QWidget *parent)
    : QAbstractButton(parent)
{
    setText(label);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void HUDCapsuleButton::setLook(const Look &look)
{
    // Equal looks return early to avoid a needless repaint.
    if (look == m_look)
        return;
    m_look = look;
    update();
}

QSize HUDCapsuleButton::sizeHint() const
{
    const QFontMetricsF metrics(labelFont());
    // A label 30 pixels wide gives 13 + 4 + 30 + 20 = 67; with a 13-pixel font height the height
    // is 13 + 10 = 23.
    const qreal width = iconPixels + spacing + metrics.horizontalAdvance(text()) + 2 * horizontalPadding;
    const qreal height = std::max<qreal>(iconPixels, metrics.height()) + 2 * verticalPadding;
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

QRectF HUDCapsuleButton::symbolRect() const
{
    return {horizontalPadding, (height() - iconPixels) / 2.0, qreal(iconPixels), qreal(iconPixels)};
}

bool HUDCapsuleButton::hitButton(const QPoint &position) const
{
    // Tests each pixel's centre, so the transparent corners outside the capsule do not react to
    // clicks.
    return capsule(QRectF(rect())).contains(QPointF(position) + QPointF(0.5, 0.5));
}

void HUDCapsuleButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Pressing fades the whole button, fill, outline, symbol and text alike.
    painter.setOpacity(isDown() ? 0.6 : 1);
    const QRectF bounds(rect());
    painter.fillPath(capsule(bounds), m_look.fill);
    const qreal inset = outlineWidth / 2;
    // Insetting by half the pen width keeps the stroked outline inside the widget's bounds.
    painter.strokePath(capsule(bounds.adjusted(inset, inset, -inset, -inset)), QPen(m_look.outline, outlineWidth));

    const QPixmap icon = OverlayIcons::tinted(m_look.iconName, iconPixels, m_look.labelColor, devicePixelRatioF());
    // A symbol that cannot be produced is left out and the text keeps its place.
    if (!icon.isNull())
        painter.drawPixmap(symbolRect().topLeft(), icon);
    const qreal x = horizontalPadding + iconPixels + spacing;
    painter.setFont(labelFont());
    painter.setPen(m_look.labelColor);
    // The extra pixel keeps text measured in fractional widths from being clipped by the
    // rounded-up size hint.
    painter.drawText(QRectF(x, 0, bounds.width() - x - horizontalPadding + 1, bounds.height()),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}
