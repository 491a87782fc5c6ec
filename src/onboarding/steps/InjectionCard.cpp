/*
 * Draws one selectable insertion-method card as a button. rowFor supplies each method's colour,
 * symbol, name and description. The constructor lays out an icon tile, a wrapping text column and
 * a check mark as children, while paintEvent paints only the rounded background. Selection lives
 * in m_isSelected: setSelected and the constructor both go through redraw, which recolours the
 * name, shows or hides the check mark and schedules a repaint. As a result, the background from
 * cardLook, the name colour and the check mark always follow the same flag.
 */
#include "InjectionCard.h"

#include "onboarding/widgets/IconTile.h"
#include "onboarding/widgets/RoundedPanel.h"
#include "onboarding/widgets/WizardIcons.h"
#include "onboarding/widgets/WizardStyle.h"
#include "platform/look/FocusMark.h"
#include "platform/look/Look.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace WizardStyle;

namespace {
// Used both for the label's fixed size and for the pixmap size, so the icon fills its label
// exactly.
constexpr int checkmarkSize = 18;
}

InjectionCard::Row InjectionCard::rowFor(TextInjectionMethod method)
{
    switch (method) {
    case TextInjectionMethod::automatic:
        return {rgb(0.38, 0.30, 0.65), QStringLiteral("bolt.fill"), QStringLiteral("Auto"),
            QStringLiteral("Uses Accessibility if granted, falls back to clipboard")};
    case TextInjectionMethod::accessibility:
        return {rgb(0.28, 0.42, 0.68), QStringLiteral("hand.raised.fill"), QStringLiteral("Accessibility"),
            QStringLiteral("Types text directly using Linux Accessibility APIs")};
    case TextInjectionMethod::clipboard:
        return {rgb(0.25, 0.52, 0.60), QStringLiteral("doc.on.clipboard.fill"), QStringLiteral("Clipboard"),
            QStringLiteral("Copies text and pastes it with Ctrl+V")};
    }
    // Reached only by a value outside the three cases, and yields an empty Row.
    return {};
}

InjectionCard::InjectionCard(TextInjectionMethod method, bool isSelected, const QColor &accent, QWidget *parent)
    : QAbstractButton(parent)
    , m_method(method)
    , m_isSelected(isSelected)
    , m_accent(accent)
{
    const Row row = rowFor(method);
    // Appending the method's raw value gives each card its own object name.
    setObjectName(QStringLiteral("injectionCard_") + rawValue(method));
    setCursor(Qt::PointingHandCursor);
    // Tab focus only, so a mouse click selects without leaving a focus mark.
    setFocusPolicy(Qt::TabFocus);
    // Matches the radius of 10 in cardLook, so the focus mark follows the card's outline.
    FocusMark::setShapeRadius(this, 10);
    setText(row.name);
    setAccessibleName(row.name);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Height depends on width because the description wraps.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 11, 12, 11);
    layout->setSpacing(12);
    IconTile::Look look;
    look.size = 34;
    look.cornerRadius = 8;
    look.glossOpacity = 0.22;
    look.symbolPointSize = 14;
    look.shadow = IconTile::Shadow {0.3, 4, 2};
    look.symbolShadowOpacity = 0.2;
    look.symbolShadowOffsetY = 1;
    auto *tile = new IconTile(row.symbol, row.tileColor, look, this);
    // Children let mouse events through, so a click anywhere on the card reaches the button and
    // emits clicked.
    tile->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(tile, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_name = plainLabel(row.name, Look::TextSize::body, QFont::DemiBold, Tone::primary, this);
    m_description = plainLabel(row.description, Look::TextSize::caption, QFont::Normal, Tone::secondary, this);
    m_description->setWordWrap(true);
    m_description->setObjectName(QStringLiteral("description"));
    texts->addWidget(m_name);
    texts->addWidget(m_description);
    layout->addLayout(texts, 1);

    m_checkmark = new QLabel(this);
    m_checkmark->setFixedSize(checkmarkSize, checkmarkSize);
    m_checkmark->setPixmap(WizardIcons::checkmarkCircle(checkmarkSize, accent, devicePixelRatioF()));
    layout->addWidget(m_checkmark, 0, Qt::AlignVCenter);

    for (QLabel *label : {m_name, m_description, m_checkmark})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Needed because setSelected returns early when the value is unchanged, and it would never
    // apply the initial state.
    redraw();
}

void InjectionCard::setSelected(bool selected)
{
    // Skips the redraw when nothing changes; InjectionStep calls this for every card on each
    // change.
    if (m_isSelected == selected)
        return;
    m_isSelected = selected;
    redraw();
}

void InjectionCard::redraw()
{
    // On the card's fill, as paintEvent draws it.
    setLabelColor(m_name, m_isSelected ? m_accent : toneColor(Tone::primary), cardLook().fill);
    // The check mark keeps its room, so the texts do not move when the selection does.
    QSizePolicy policy = m_checkmark->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    m_checkmark->setSizePolicy(policy);
    // Selected shows the check mark; hidden, it still holds its room under the retained-size
    // policy.
    m_checkmark->setVisible(m_isSelected);
    // Repaints the background, whose fill and outline depend on the selection.
    update();
}

QSize InjectionCard::sizeHint() const
{
    // Taken from the row layout, so the card is as large as its children need.
    return layout()->sizeHint();
}

QSize InjectionCard::minimumSizeHint() const
{
    return layout()->minimumSize();
}

int InjectionCard::heightForWidth(int width) const
{
    // Includes the layout's margins. A narrower width wraps the description onto more lines and
    // returns a greater height.
    return layout()->totalHeightForWidth(width);
}

void InjectionCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Paints only the panel; the children draw themselves on top.
    RoundedPanel::paintPanel(painter, QRectF(rect()), cardLook());
}

RoundedPanel::Look InjectionCard::cardLook() const
{
    // Selected cards get an accent fill at 7% and an accent outline at 35% alpha with a last value
    // of 1.5. Unselected cards get faint primary tints at 3% and 7% with 0.5.
    return m_isSelected ? RoundedPanel::Look {10, withAlpha(m_accent, 0.07), withAlpha(m_accent, 0.35), 1.5}
                        : RoundedPanel::Look {10, primaryAt(0.03), primaryAt(0.07), 0.5};
}
