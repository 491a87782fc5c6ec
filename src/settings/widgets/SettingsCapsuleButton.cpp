/*
 * Draws the whole button in paintEvent: a material fill that darkens while pressed, a thin
 * outline, and a centred group of an optional symbol and the title in the look's colour, adjusted
 * for contrast against the fill over the card. sizeHint measures the same pieces. The fixed size
 * policy and a minimumSizeHint equal to sizeHint make that measured size the button's only size.
 */
#include "SettingsCapsuleButton.h"

#include "SettingsColors.h"
#include "SettingsIcons.h"
#include "SettingsText.h"
#include "platform/look/FocusMark.h"

#include "platform/look/Look.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int iconSpacing = 5;
}

SettingsCapsuleButton::SettingsCapsuleButton(const QString &title, const QString &iconName, Look look, QWidget *parent)
    : QAbstractButton(parent)
    , m_iconName(iconName)
    , m_look(look)
{
    setText(title);
    setCursor(Qt::PointingHandCursor);
    // The button takes focus only by Tab, so a click does not move the focus to it.
    setFocusPolicy(Qt::TabFocus);
    FocusMark::setShapeRadius(this, FocusMark::capsule);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont SettingsCapsuleButton::titleFont() const
{
    return SettingsText::font(font(), m_look.fontPixels, m_look.weight);
}

QSize SettingsCapsuleButton::sizeHint() const
{
    const QFontMetrics metrics(titleFont());
    // For example, a title 60 wide with padding 14 and a 12-point icon gives 60 + 28 + 12 + 5 =
    // 105.
    int width = metrics.horizontalAdvance(text()) + 2 * m_look.horizontalPadding;
    if (!m_iconName.isEmpty())
        width += m_look.iconSize + iconSpacing;
    const int height
        = std::max(metrics.height(), m_iconName.isEmpty() ? 0 : m_look.iconSize) + 2 * m_look.verticalPadding;
    return QSize(width, height);
}

void SettingsCapsuleButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    // Using half the height as the radius turns both ends into semicircles.
    const qreal radius = bounds.height() / 2;
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, radius, radius);
    QColor fill = SettingsColors::regularMaterial(palette());
    if (isDown())
        fill = SettingsColors::primary(palette(), 0.08);
    painter.fillPath(capsule, fill);
    const QColor outlineBase = m_look.outlineColor.isValid() ? m_look.outlineColor : m_look.color;
    // Insetting by half the outline width keeps the stroke inside the bounds, and shrinking the
    // radius by the same amount keeps it concentric.
    const qreal inset = m_look.outlineWidth / 2;
    painter.setPen(QPen(SettingsColors::withOpacity(outlineBase, m_look.outlineOpacity), m_look.outlineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), radius - inset, radius - inset);

    // The colour as it reads on the capsule over the card behind it (a lighter variant on a dark
    // palette).
    const QColor readable
        = ::Look::readableOn(m_look.color, ::Look::over(fill, SettingsColors::materialSurface(palette())),
            ::Look::Contrast::forTextColour(m_look.weight, m_look.fontPixels));
    // A disabled button draws its ink at 40 % of the readable colour.
    const QColor ink = isEnabled() ? readable : SettingsColors::withOpacity(readable, 0.4);
    const QFontMetrics metrics(titleFont());
    const int textWidth = metrics.horizontalAdvance(text());
    int contentWidth = textWidth;
    QPixmap symbol;
    if (!m_iconName.isEmpty()) {
        symbol = SettingsIcons::tinted(m_iconName, m_look.iconSize, ink, devicePixelRatioF());
        contentWidth += m_look.iconSize + iconSpacing;
    }
    // The symbol and the title are centred together as one group, using the same widths that
    // sizeHint adds up.
    qreal x = bounds.center().x() - contentWidth / 2.0;
    if (!symbol.isNull()) {
        painter.drawPixmap(QPointF(x, bounds.center().y() - m_look.iconSize / 2.0), symbol);
        x += m_look.iconSize + iconSpacing;
    } else if (!m_iconName.isEmpty()) {
        x += m_look.iconSize + iconSpacing;
    }
    painter.setFont(titleFont());
    painter.setPen(ink);
    painter.drawText(QRectF(x, bounds.top(), textWidth + 1, bounds.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}
