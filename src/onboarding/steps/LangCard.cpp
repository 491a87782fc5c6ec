/*
 * Paints one language card entirely by hand: the panel background, a flag in a fixed 15-point
 * font, the name and, when selected, a check mark. Geometry comes from a few paddings and the
 * fonts. nameRect and checkmarkRect give the drawing areas at the current width, and shownName
 * elides the name to fit. wholeNameWidth measures the bold selected layout so LanguageStep can
 * size columns in which no selected name gets cut. setSelected changes the name's weight and
 * colour and the background through a repaint.
 */
#include "LangCard.h"

#include "onboarding/widgets/RoundedPanel.h"
#include "onboarding/widgets/WizardIcons.h"
#include "onboarding/widgets/WizardStyle.h"
#include "platform/look/FocusMark.h"
#include "platform/look/Look.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

using namespace WizardStyle;

namespace {
constexpr qreal sidePadding = 9;
constexpr qreal verticalPadding = 8;
constexpr qreal spacing = 6;
constexpr qreal checkmarkBox = 9;
// Same value as LanguageStep's minimum column width of 105.
constexpr int preferredWidth = 105;

QFont flagFont()
{
    // The flag's size does not depend on selection, so flagWidth stays the same when the card is
    // selected.
    return WizardStyle::font(15);
}
} // namespace

LangCard::LangCard(Language language, bool isSelected, const QColor &accent, QWidget *parent)
    : QAbstractButton(parent)
    , m_language(language)
    , m_isSelected(isSelected)
    , m_accent(accent)
{
    setObjectName(QStringLiteral("langCard_") + rawValue(language));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    FocusMark::setShapeRadius(this, 8);
    // The text is set for accessibility and object lookups; paintEvent draws the name itself
    // rather than through the button's text.
    setText(displayName(language));
    setAccessibleName(displayName(language));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void LangCard::setSelected(bool selected)
{
    if (m_isSelected == selected)
        return;
    m_isSelected = selected;
    update();
}

QFont LangCard::nameFont() const
{
    // Bold when selected, so the name widens on selection; wholeNameWidth therefore always
    // measures the bold weight.
    return WizardStyle::font(Look::TextSize::caption, m_isSelected ? QFont::DemiBold : QFont::Normal);
}

qreal LangCard::flagWidth() const
{
    return QFontMetricsF(flagFont()).horizontalAdvance(flag(m_language));
}

int LangCard::wholeNameWidth() const
{
    const qreal boldName = QFontMetricsF(WizardStyle::font(Look::TextSize::caption, QFont::DemiBold))
                               .horizontalAdvance(displayName(m_language));
    // Sums 9 + flag + 6 + name + 6 + 9 + 9, so 39 beyond flag and name. A flag of 20.3 and a bold
    // name of 60 give 119.3, rounded up to 120.
    return int(std::ceil(sidePadding + flagWidth() + spacing + boldName + spacing + checkmarkBox + sidePadding));
}

QSize LangCard::sizeHint() const
{
    // The taller of the two fonts plus 8 above and below; a 17.6-high line gives 33.6, rounded up
    // to 34.
    const qreal lineHeight = std::max(QFontMetricsF(flagFont()).height(), QFontMetricsF(nameFont()).height());
    // At least 105 wide, or wider when the whole bold name needs it.
    return {std::max(preferredWidth, wholeNameWidth()), int(std::ceil(lineHeight + 2 * verticalPadding))};
}

QSize LangCard::minimumSizeHint() const
{
    // Allows shrinking to 60 wide; at such widths the name is elided.
    return {60, sizeHint().height()};
}

QRectF LangCard::nameRect() const
{
    const qreal left = sidePadding + flagWidth() + spacing;
    qreal right = width() - sidePadding;
    if (m_isSelected)
        right -= checkmarkBox + spacing;
    // Clamped to zero width when the card is too narrow for any name.
    return QRectF(left, 0, std::max<qreal>(0, right - left), height());
}

QRectF LangCard::checkmarkRect() const
{
    // Right-aligned inside the side padding and centred vertically.
    return QRectF(width() - sidePadding - checkmarkBox, (height() - checkmarkBox) / 2, checkmarkBox, checkmarkBox);
}

QString LangCard::shownName() const
{
    // Elided to the width of the name area, using the font of the current selection state.
    return QFontMetricsF(nameFont()).elidedText(displayName(m_language), Qt::ElideRight, nameRect().width());
}

void LangCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const RoundedPanel::Look look = m_isSelected
        ? RoundedPanel::Look {8, withAlpha(m_accent, 0.1), withAlpha(m_accent, 0.4), 1.5}
        : RoundedPanel::Look {8, primaryAt(0.04), primaryAt(0.08), 0.5};
    RoundedPanel::paintPanel(painter, QRectF(rect()), look);

    painter.setFont(flagFont());
    painter.setPen(toneColor(Tone::primary));
    // The flag starts at the side padding and is centred vertically; the rectangle's width only
    // has to be large enough.
    painter.drawText(QRectF(sidePadding, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, flag(m_language));

    painter.setFont(nameFont());
    painter.setPen(m_isSelected ? m_accent : toneColor(Tone::primary));
    // Draws the elided name, so the text never runs into the check mark's space.
    painter.drawText(nameRect(), Qt::AlignLeft | Qt::AlignVCenter, shownName());

    if (m_isSelected) {
        const QPixmap check
            = WizardIcons::tinted(QStringLiteral("checkmark"), checkmarkBox, m_accent, devicePixelRatioF());
        // The pixmap takes the device pixel ratio and is placed at the check mark's top-left
        // corner.
        painter.drawPixmap(checkmarkRect().topLeft(), check);
    }
}
