/*
 * Builds the overlay-style step: an icon, a title and a subtitle, then one OverlayCard per
 * HUDOverlayStyle in an equally stretched row. A card click only writes the style to AppState. The
 * visible selection follows AppState's change signal, which calls redraw to mark the matching
 * card, so a style set elsewhere is shown as well.
 */
#include "OverlayStep.h"

#include "OverlayCard.h"
#include "StepLayout.h"

#include "app/AppState.h"
#include "onboarding/widgets/StepIcon.h"
#include "onboarding/widgets/WizardStyle.h"
#include "platform/look/Look.h"

#include <QHBoxLayout>
#include <QLabel>

using namespace WizardStyle;

OverlayStep::OverlayStep(AppState &appState, const QColor &accent, QWidget *parent)
    : QWidget(parent)
    , m_appState(appState)
{
    setObjectName(QStringLiteral("overlayStep"));
    StepLayout layout(this, 20, 36);
    layout.addCentered(new StepIcon(QStringLiteral("rectangle.inset.filled"), rgb(0.38, 0.30, 0.65), 62, this));
    auto *title
        = plainLabel(QStringLiteral("Transcription Overlay"), Look::TextSize::title, QFont::Bold, Tone::primary, this);
    auto *subtitle = markupLabel(QStringLiteral("Choose how the recording overlay looks while you speak."),
        Look::TextSize::body, QFont::Normal, Tone::secondary, 0, Qt::AlignHCenter, this);
    layout.addTextStack(6, {title, subtitle});

    auto *row = new QWidget(this);
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(10);
    for (const HUDOverlayStyle style : allCases<HUDOverlayStyle>()) {
        // Each card starts selected when its style equals the stored one, since no change signal
        // has fired yet.
        auto *card = new OverlayCard(style, style == appState.hudOverlayStyle(), accent, row);
        connect(card, &OverlayCard::clicked, this, [this, style] { m_appState.setHudOverlayStyle(style); });
        // Stretch 1 on every card splits the row's width equally among the four.
        rowLayout->addWidget(card, 1);
        m_cards.append(card);
    }
    layout.addFull(row);
    layout.finish();

    connect(&appState, &AppState::hudOverlayStyleChanged, this, &OverlayStep::redraw);
}

// Linear search over the cards; returns null for a style that has no card.
OverlayCard *OverlayStep::card(HUDOverlayStyle style) const
{
    for (OverlayCard *card : m_cards) {
        if (card->style() == style)
            return card;
    }
    return nullptr;
}

void OverlayStep::redraw()
{
    const HUDOverlayStyle selected = m_appState.hudOverlayStyle();
    // std::as_const keeps the range loop from detaching the implicitly shared list.
    for (OverlayCard *card : std::as_const(m_cards))
        card->setSelected(card->style() == selected);
}
