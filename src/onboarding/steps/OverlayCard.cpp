/*
 * Draws a selectable card for one overlay style. The card is a rounded panel holding a miniature
 * of the overlay in that style's colours, with a red dot and two level capsules, and the style's
 * symbol and name centred beneath it. lookFor is the single table of symbol, name, fill, border
 * and capsule colour per style; the constructor takes its name for the button text and accessible
 * name. setSelected repaints only on a change, and paintEvent switches the panel to accent tints
 * and the name to demi-bold while selected. sizeHint sums the same paddings the painting uses, so
 * the fixed height fits the drawing.
 */
#include "OverlayCard.h"

#include "onboarding/widgets/RoundedPanel.h"
#include "onboarding/widgets/WizardIcons.h"
#include "onboarding/widgets/WizardStyle.h"
#include "platform/look/FocusMark.h"
#include "platform/look/Look.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

using namespace WizardStyle;

namespace {
// These paddings and heights set both the painted stack and sizeHint's height, so the two agree.
constexpr qreal sidePadding = 8;
constexpr qreal verticalPadding = 9;
constexpr qreal miniatureHeight = 34;
constexpr qreal stackSpacing = 7;
constexpr qreal symbolBox = 11;

// A corner radius of half the rectangle's height gives fully round ends; for the 3-pixel level
// bars the radius is 1.5.
void fillCapsule(QPainter &painter, const QRectF &rect, const QColor &color)
{
    QPainterPath capsule;
    capsule.addRoundedRect(rect, rect.height() / 2, rect.height() / 2);
    painter.fillPath(capsule, color);
}
} // namespace

// The light style puts an accent capsule on white, the others use white capsules, and minimal has
// a transparent border that paintEvent skips stroking. A value outside the four cases yields a
// default Look with empty strings and invalid colours.
OverlayCard::Look OverlayCard::lookFor(HUDOverlayStyle style)
{
    const QColor accent = ::Look::brandAccent();
    switch (style) {
    case HUDOverlayStyle::system:
        return {QStringLiteral("circle.lefthalf.filled"), displayName(style), overlayPreviewBackground(style),
            withAlpha(accent, 0.3), Qt::white};
    case HUDOverlayStyle::dark:
        return {QStringLiteral("moon.fill"), displayName(style), overlayPreviewBackground(style),
            withAlpha(Qt::white, 0.1), Qt::white};
    case HUDOverlayStyle::light:
        return {QStringLiteral("sun.max.fill"), displayName(style), overlayPreviewBackground(style),
            withAlpha(Qt::black, 0.1), accent};
    case HUDOverlayStyle::minimal:
        return {QStringLiteral("square.dashed"), displayName(style), overlayPreviewBackground(style), Qt::transparent,
            Qt::white};
    }
    return {};
}

// lookFor takes its fill field from here, so the miniature's fill has one source.
QColor OverlayCard::overlayPreviewBackground(HUDOverlayStyle style)
{
    switch (style) {
    case HUDOverlayStyle::system:
        // An ultra-thin material: a veil of mid grey that lets the window show through.
        return QColor(128, 128, 136, 110);
    case HUDOverlayStyle::dark:
        return rgb(0.1, 0.1, 0.1);
    case HUDOverlayStyle::light:
        return Qt::white;
    case HUDOverlayStyle::minimal:
        // A thin material: a little denser than the ultra-thin one.
        return QColor(110, 110, 118, 150);
    }
    return {};
}

OverlayCard::OverlayCard(HUDOverlayStyle style, bool isSelected, const QColor &accent, QWidget *parent)
    : QAbstractButton(parent)
    , m_style(style)
    , m_isSelected(isSelected)
    , m_accent(accent)
{
    // Joining a fixed prefix with the style's raw value gives each card a distinct object name.
    setObjectName(QStringLiteral("overlayCard_") + rawValue(style));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    FocusMark::setShapeRadius(this, 10);
    setText(lookFor(style).name);
    setAccessibleName(lookFor(style).name);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void OverlayCard::setSelected(bool selected)
{
    // Skipping an unchanged state avoids a repaint, so OverlayStep can set every card on each
    // style change.
    if (m_isSelected == selected)
        return;
    m_isSelected = selected;
    update();
}

QSize OverlayCard::sizeHint() const
{
    const qreal nameHeight = QFontMetricsF(WizardStyle::font(::Look::TextSize::footnote)).height();
    // Height is two paddings, the miniature, the gap and one footnote line: 2 × 9 + 34 + 7 = 59,
    // plus the line height, rounded up. For example, a 15.2 line height gives ceil(74.2) = 75.
    return {100, int(std::ceil(2 * verticalPadding + miniatureHeight + stackSpacing + nameHeight))};
}

QSize OverlayCard::minimumSizeHint() const
{
    // The card may narrow to 70 but keeps its full height.
    return {70, sizeHint().height()};
}

void OverlayCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Selected cards get a 10% accent wash and a 1.5-wide accent border; unselected ones get a
    // faint primary tint and a 0.5 hairline. Both use radius 10, the same radius given to the
    // focus mark.
    const RoundedPanel::Look card = m_isSelected
        ? RoundedPanel::Look {10, withAlpha(m_accent, 0.1), withAlpha(m_accent, 0.4), 1.5}
        : RoundedPanel::Look {10, primaryAt(0.04), primaryAt(0.08), 0.5};
    RoundedPanel::paintPanel(painter, QRectF(rect()), card);

    const Look look = lookFor(m_style);
    const QRectF miniature(sidePadding, verticalPadding, width() - 2 * sidePadding, miniatureHeight);
    QPainterPath shape;
    shape.addRoundedRect(miniature, 7, 7);
    painter.fillPath(shape, look.fill);
    // A fully transparent border, as in the minimal style, draws no outline.
    if (look.border.alpha() > 0)
        painter.strokePath(shape, QPen(look.border, 0.5));

    // The red recording dot and two level capsules, centred on the miniature.
    const qreal rowWidth = 5 + 3 + 26 + 3 + 16;
    // The row is dot 5, gap 3, bar 26, gap 3 and bar 16, which totals 53, so it starts 26.5 left
    // of the miniature's centre.
    qreal x = miniature.center().x() - rowWidth / 2;
    const qreal y = miniature.center().y();
    painter.setPen(Qt::NoPen);
    painter.setBrush(::Look::alertRed());
    // Each shape is centred on y by offsetting half its height: 2.5 for the 5-pixel dot and 1.5
    // for the bars.
    painter.drawEllipse(QRectF(x, y - 2.5, 5, 5));
    x += 5 + 3;
    fillCapsule(painter, QRectF(x, y - 1.5, 26, 3), withAlpha(look.capsule, 0.7));
    x += 26 + 3;
    fillCapsule(painter, QRectF(x, y - 1.5, 16, 3), withAlpha(look.capsule, 0.4));

    // The name row: symbol and name, centred under the miniature.
    const QFont::Weight nameWeight = m_isSelected ? QFont::DemiBold : QFont::Normal;
    // The name's colour as it reads on the card's fill.
    const QColor tone = readableText(m_isSelected ? m_accent : toneColor(Tone::secondary), nameWeight, card.fill);
    const QFont nameFont = WizardStyle::font(::Look::TextSize::footnote, nameWeight);
    const QFontMetricsF metrics(nameFont);
    const qreal nameWidth = metrics.horizontalAdvance(look.name);
    const qreal rowTop = miniature.bottom() + stackSpacing;
    const qreal rowHeight = metrics.height();
    // Symbol, 3-pixel gap and name are measured together, so the pair is centred as one row across
    // the card's width.
    const qreal total = symbolBox + 3 + nameWidth;
    qreal left = (width() - total) / 2;
    const QPixmap symbol = WizardIcons::tinted(look.symbol, symbolBox, tone, devicePixelRatioF());
    // The 11-pixel symbol is centred vertically within the text row's line height.
    painter.drawPixmap(QPointF(left, rowTop + (rowHeight - symbolBox) / 2), symbol);
    left += symbolBox + 3;
    painter.setFont(nameFont);
    painter.setPen(tone);
    // The text rectangle is one pixel wider than the measured advance, leaving slack beyond the
    // name's measured width.
    painter.drawText(QRectF(left, rowTop, nameWidth + 1, rowHeight), Qt::AlignLeft | Qt::AlignVCenter, look.name);
}
