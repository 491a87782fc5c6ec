/*
 * Paints one sidebar row by hand: a rounded selection fill, the tab's glossy tile, and the title
 * while expanded. The row is always 22 + 2 * 7 = 36 pixels tall. Its width hint is the bare
 * 22-pixel tile when collapsed. When expanded, the hint adds 8 of padding on each side, 8 of
 * spacing and the title's width. setSelected and setCollapsed return early when nothing changes,
 * so the sidebar can push state to every row cheaply.
 */
#include "SidebarNavButton.h"

#include "platform/look/FocusMark.h"
#include "platform/look/Look.h"
#include "widgets/GlossyIconTile.h"
#include "widgets/SettingsColors.h"
#include "widgets/SettingsText.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int tileSize = 22;
constexpr int verticalPadding = 7;
constexpr int expandedPadding = 8;
constexpr int expandedSpacing = 8;

// A flat fill in the tab's colour with a gloss layer at 0.42 opacity and an 11-point symbol.
GlossyIconTile::Look tileLook(SettingsTab tab)
{
    GlossyIconTile::Look look;
    look.color = tabColor(tab);
    look.gradientFill = false;
    look.glossOpacity = 0.42;
    look.symbolSize = 11;
    return look;
}
} // namespace

SidebarNavButton::SidebarNavButton(SettingsTab tab, bool isSelected, bool collapsed, QWidget *parent)
    : QAbstractButton(parent)
    , m_tab(tab)
    , m_isSelected(isSelected)
    , m_collapsed(collapsed)
{
    setObjectName(QStringLiteral("sidebarRow_") + tabTitle(tab));
    setText(tabTitle(tab));
    setFocusPolicy(Qt::TabFocus);
    FocusMark::setShapeRadius(this, 7);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A collapsed row hides its title, so the tooltip carries it; an expanded row clears the
    // tooltip.
    setToolTip(m_collapsed ? tabTitle(m_tab) : QString());
}

void SidebarNavButton::setSelected(bool selected)
{
    if (m_isSelected == selected)
        return;
    m_isSelected = selected;
    update();
}

void SidebarNavButton::setCollapsed(bool collapsed)
{
    if (m_collapsed == collapsed)
        return;
    m_collapsed = collapsed;
    setToolTip(m_collapsed ? tabTitle(m_tab) : QString());
    // sizeHint depends on m_collapsed, so the layout must ask again.
    updateGeometry();
    update();
}

QFont SidebarNavButton::titleFont() const
{
    return SettingsText::font(font(), Look::TextSize::callout, m_isSelected ? QFont::DemiBold : QFont::Normal);
}

QSize SidebarNavButton::sizeHint() const
{
    const int height = tileSize + 2 * verticalPadding;
    if (m_collapsed)
        return QSize(tileSize, height);
    // Measured in DemiBold even when the row is not selected, so the hint does not change when
    // selection changes and the bolder selected title still fits.
    const QFontMetrics metrics(SettingsText::font(font(), Look::TextSize::callout, QFont::DemiBold));
    // For example, a title 60 pixels wide gives 16 + 22 + 8 + 60 = 106 pixels.
    return QSize(2 * expandedPadding + tileSize + expandedSpacing + metrics.horizontalAdvance(text()), height);
}

QSize SidebarNavButton::minimumSizeHint() const
{
    return QSize(tileSize, tileSize + 2 * verticalPadding);
}

QRectF SidebarNavButton::tileRect() const
{
    const QRectF bounds = QRectF(rect());
    const qreal tileTop = bounds.center().y() - tileSize / 2.0;
    // The tile is always centred vertically. When collapsed it is also centred horizontally; when
    // expanded it sits 8 pixels from the left edge.
    const qreal tileLeft = m_collapsed ? bounds.center().x() - tileSize / 2.0 : bounds.left() + expandedPadding;
    return QRectF(tileLeft, tileTop, tileSize, tileSize);
}

void SidebarNavButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    if (m_isSelected) {
        QPainterPath background;
        background.addRoundedRect(bounds, 7, 7);
        // The selection fill is primary at 7% opacity, rounded to radius 7 to match the focus
        // mark.
        painter.fillPath(background, SettingsColors::primary(palette(), 0.07));
    }
    const QRectF tile = tileRect();
    GlossyIconTile::paint(painter, tile, tileLook(m_tab), tabIcon(m_tab), devicePixelRatioF());
    if (m_collapsed)
        return;
    painter.setFont(titleFont());
    painter.setPen(m_isSelected ? SettingsColors::primary(palette()) : SettingsColors::secondary(palette()));
    const qreal textLeft = tile.right() + expandedSpacing;
    // The title box runs from 8 pixels past the tile to 8 pixels short of the right edge, across
    // the full row height.
    painter.drawText(QRectF(textLeft, bounds.top(), bounds.right() - textLeft - expandedPadding, bounds.height()),
        Qt::AlignVCenter | Qt::AlignLeft, text());
}
