/*
 * Paints a fixed-size button from its Look: an optional filled and outlined disc, then a tinted
 * theme icon centred on it. setLook resizes and repaints only when the look changes, and hitButton
 * limits clicks on a disc button to its circle.
 */
#include "HUDSymbolButton.h"

#include "OverlayIcons.h"

#include <QPainter>

#include <cmath>

namespace {

// Theme icons carry some padding around their glyph; this scale brings the glyph near the
// requested symbol size.
int iconPixels(int symbolSize)
{
    // For example, a symbol size of 11 asks for a 14-pixel icon: 11 × 1.3 = 14.3, rounded.
    return static_cast<int>(std::lround(symbolSize * 1.3));
}

} // namespace

HUDSymbolButton::HUDSymbolButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setCursor(Qt::ArrowCursor);
}

void HUDSymbolButton::setLook(const Look &look)
{
    if (look == m_look)
        return;
    // The layout is told of a new size hint only when the size changed; a change of colour or icon
    // needs just a repaint.
    const bool resized = look.size != m_look.size;
    m_look = look;
    setFixedSize(m_look.size, m_look.size);
    if (resized)
        updateGeometry();
    update();
}

QSize HUDSymbolButton::sizeHint() const
{
    return {m_look.size, m_look.size};
}

bool HUDSymbolButton::hitButton(const QPoint &position) const
{
    if (!m_look.circular)
        return rect().contains(position);
    const QPointF centre = QRectF(rect()).center();
    const qreal radius = m_look.size / 2.0;
    // Adding half a pixel tests each pixel's centre. On a 30-point disc, pixel (0, 15) lies at
    // (−14.5, 0.5) from the centre (15, 15), and 210.5 ≤ 225, so it counts as inside.
    const QPointF offset = QPointF(position) + QPointF(0.5, 0.5) - centre;
    return offset.x() * offset.x() + offset.y() * offset.y() <= radius * radius;
}

void HUDSymbolButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Plain buttons only dim while pressed.
    painter.setOpacity(isDown() ? 0.6 : 1);
    const QRectF bounds = QRectF(0, 0, m_look.size, m_look.size);
    if (m_look.circular) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_look.fill);
        painter.drawEllipse(bounds);
        if (m_look.outlineWidth > 0) {
            // The outline lies inside the disc's edge.
            const qreal inset = m_look.outlineWidth / 2;
            painter.setPen(QPen(m_look.outline, m_look.outlineWidth));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(bounds.adjusted(inset, inset, -inset, -inset));
        }
    }
    const QPixmap icon
        = OverlayIcons::tinted(m_look.iconName, iconPixels(m_look.iconSize), m_look.iconColor, devicePixelRatioF());
    if (!icon.isNull()) {
        // The pixmap's size is in device pixels; dividing by its ratio gives the logical size used
        // to centre it.
        const QSizeF iconSize = QSizeF(icon.size()) / icon.devicePixelRatio();
        painter.drawPixmap(QPointF((m_look.size - iconSize.width()) / 2, (m_look.size - iconSize.height()) / 2), icon);
    }
}
