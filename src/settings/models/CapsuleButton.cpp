/*
 * Paints a flat button or mark from a Look value: a capsule or circle fill, an optional inset
 * border, and a centred icon and text. contentSize feeds both sizeHint and paintEvent, so layout
 * and painting agree. Text and icon colours are adjusted for contrast against the fill as it
 * appears over the backdrop.
 */
#include "CapsuleButton.h"

#include "platform/look/FocusMark.h"
#include "platform/look/Look.h"
#include "settings/widgets/SettingsColors.h"
#include "settings/widgets/SettingsIcons.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

CapsuleButton::CapsuleButton(Look look, QWidget *parent)
    : QAbstractButton(parent)
    , m_look(std::move(look))
{
    // A fixed size policy makes layouts use sizeHint exactly.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    FocusMark::setShapeRadius(this, FocusMark::capsule);
    setText(m_look.text);
}

void CapsuleButton::setLook(Look look)
{
    m_look = std::move(look);
    setText(m_look.text);
    // The size hint depends on the look, so the layout must be told it changed.
    updateGeometry();
    update();
}

void CapsuleButton::setInteractive(bool interactive)
{
    // Clicks pass through to whatever lies underneath, and focus and the hand cursor go with them.
    setAttribute(Qt::WA_TransparentForMouseEvents, !interactive);
    setFocusPolicy(interactive ? Qt::TabFocus : Qt::NoFocus);
    setCursor(interactive ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void CapsuleButton::setBackdrop(const QColor &backdrop)
{
    // An equal colour skips the repaint. The default invalid colour means "use the card surface".
    if (m_backdrop == backdrop)
        return;
    m_backdrop = backdrop;
    update();
}

QFont CapsuleButton::textFont() const
{
    return ::Look::font(font(), m_look.textSize, m_look.textWeight);
}

// Icon and text sit side by side, with the spacing added only when both are present. For example,
// an 11px icon, spacing 4 and 30px of text give width 45 and a height of max(11, the font height).
QSize CapsuleButton::contentSize() const
{
    int width = 0;
    int height = 0;
    if (!m_look.iconName.isEmpty()) {
        width += m_look.iconSize;
        height = m_look.iconSize;
    }
    if (!m_look.text.isEmpty()) {
        const QFontMetrics metrics(textFont());
        if (width > 0)
            width += m_look.spacing;
        width += metrics.horizontalAdvance(m_look.text);
        height = std::max(height, metrics.height());
    }
    return QSize(width, height);
}

QSize CapsuleButton::sizeHint() const
{
    const QSize content = contentSize();
    QSize size(content.width() + m_look.padding.left() + m_look.padding.right(),
        content.height() + m_look.padding.top() + m_look.padding.bottom());
    // The circle's diameter is the larger side. A 65×24 capsule becomes 65×65.
    if (m_look.circle) {
        const int side = std::max(size.width(), size.height());
        size = QSize(side, side);
    }
    return size;
}

void CapsuleButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    QPainterPath shape;
    if (m_look.circle)
        shape.addEllipse(bounds);
    else
        shape.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    painter.fillPath(shape, m_look.fill);
    if (m_look.borderWidth > 0 && m_look.border.alpha() > 0) {
        // Drawn inside the outline.
        const qreal inset = m_look.borderWidth / 2;
        const QRectF inner = bounds.adjusted(inset, inset, -inset, -inset);
        QPainterPath outline;
        if (m_look.circle)
            outline.addEllipse(inner);
        else
            outline.addRoundedRect(inner, inner.height() / 2, inner.height() / 2);
        painter.setPen(QPen(m_look.border, m_look.borderWidth));
        painter.drawPath(outline);
    }

    // Text and symbol in the variants of their colours that read on the fill as it shows on what
    // lies behind.
    const QColor surface
        = ::Look::over(m_look.fill, m_backdrop.isValid() ? m_backdrop : SettingsColors::materialSurface(palette()));
    const QColor iconColor = ::Look::readableOn(m_look.iconColor, surface, ::Look::Contrast::symbol);
    const QColor textColor = ::Look::readableOn(
        m_look.textColor, surface, ::Look::Contrast::forTextColour(m_look.textWeight, m_look.textSize));

    const QSize content = contentSize();
    // Centres the content block horizontally. The icon is centred vertically by its size, and the
    // text fills the rest, left-aligned and vertically centred.
    qreal x = (width() - content.width()) / 2.0;
    const qreal middle = height() / 2.0;
    if (!m_look.iconName.isEmpty()) {
        const QPixmap icon = SettingsIcons::tinted(m_look.iconName, m_look.iconSize, iconColor, devicePixelRatioF());
        if (!icon.isNull())
            painter.drawPixmap(QPointF(x, middle - m_look.iconSize / 2.0), icon);
        x += m_look.iconSize + m_look.spacing;
    }
    if (!m_look.text.isEmpty()) {
        painter.setFont(textFont());
        painter.setPen(textColor);
        painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, m_look.text);
    }
}
