/*
 * Builds the insertion-method step: an icon, a title and a subtitle above a vertical list with one
 * InjectionCard per TextInjectionMethod. A click only writes the method into AppState. AppState's
 * change signal then drives redraw, which marks the matching card, so the list follows AppState
 * whoever changes it.
 */
#include "InjectionStep.h"

#include "InjectionCard.h"
#include "StepLayout.h"

#include "app/AppState.h"
#include "onboarding/widgets/StepIcon.h"
#include "onboarding/widgets/WizardStyle.h"
#include "platform/look/Look.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace WizardStyle;

InjectionStep::InjectionStep(AppState &appState, const QColor &accent, QWidget *parent)
    : QWidget(parent)
    , m_appState(appState)
{
    setObjectName(QStringLiteral("injectionStep"));
    StepLayout layout(this, 20, 36);
    layout.addCentered(new StepIcon(QStringLiteral("text.cursor"), rgb(0.25, 0.52, 0.60), 62, this));
    auto *title = plainLabel(QStringLiteral("Text Injection"), Look::TextSize::title, QFont::Bold, Tone::primary, this);
    auto *subtitle = markupLabel(QStringLiteral("How should Quillvane insert transcribed text into your apps?"),
        Look::TextSize::body, QFont::Normal, Tone::secondary, 0, Qt::AlignHCenter, this);
    layout.addTextStack(6, {title, subtitle});

    auto *list = new QWidget(this);
    auto *listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(8);
    // Cards follow the order of allCases, and the one matching AppState's current method starts
    // selected.
    for (const TextInjectionMethod method : allCases<TextInjectionMethod>()) {
        auto *card = new InjectionCard(method, method == appState.textInjectionMethod(), accent, list);
        // AppState's setter stores and notifies only when the method differs.
        connect(card, &InjectionCard::clicked, this, [this, method] { m_appState.setTextInjectionMethod(method); });
        listLayout->addWidget(card);
        // Kept in list order for card() and redraw.
        m_cards.append(card);
    }
    layout.addFull(list);
    layout.finish();

    // Selection is drawn only from this signal; a click itself never selects a card.
    connect(&appState, &AppState::textInjectionMethodChanged, this, &InjectionStep::redraw);
}

InjectionCard *InjectionStep::card(TextInjectionMethod method) const
{
    for (InjectionCard *card : m_cards) {
        if (card->method() == method)
            return card;
    }
    // Returns null when no card has that method.
    return nullptr;
}

void InjectionStep::redraw()
{
    const TextInjectionMethod selected = m_appState.textInjectionMethod();
    for (InjectionCard *card : std::as_const(m_cards))
        card->setSelected(card->method() == selected);
}
