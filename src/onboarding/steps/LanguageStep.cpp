#include "LanguageStep.h"

#include "LangCard.h"
#include "StepLayout.h"

#include "app/AppState.h"
#include "onboarding/widgets/StepIcon.h"
#include "onboarding/widgets/WizardStyle.h"
#include "platform/look/Look.h"

#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>

using namespace WizardStyle;

namespace {
constexpr int gridSidePadding = 2;
constexpr int gridBottomPadding = 4;
} // namespace

LanguageStep::LanguageStep(AppState &appState, const QColor &accent, QWidget *parent)
    : QWidget(parent)
    , m_appState(appState)
{
    setObjectName(QStringLiteral("languageStep"));
    StepLayout layout(this, 16, 36);
    layout.addCentered(new StepIcon(QStringLiteral("globe"), rgb(0.25, 0.52, 0.60), 58, this));
    auto *title = plainLabel(QStringLiteral("Your Language"), Look::TextSize::title, QFont::Bold, Tone::primary, this);
    auto *line = markupLabel(QStringLiteral("Select the language you speak most often."), Look::TextSize::body,
        QFont::Normal, Tone::secondary, 0, Qt::AlignHCenter, this);
    layout.addTextStack(6, {title, line});

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("languageGrid"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    // The cards are the stops; Tab scrolls the one it reaches into sight.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_grid = new QWidget;
    m_grid->setAutoFillBackground(false);
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setContentsMargins(gridSidePadding, 0, gridSidePadding, gridBottomPadding);
    m_gridLayout->setHorizontalSpacing(columnSpacing);
    m_gridLayout->setVerticalSpacing(rowSpacing);
    for (const Language language : allCases<Language>()) {
        auto *card = new LangCard(language, language == appState.selectedLanguage(), accent, m_grid);
        connect(card, &LangCard::clicked, this, [this, language] { m_appState.setSelectedLanguage(language); });
        m_cards.append(card);
    }
    m_scroll->setWidget(m_grid);
    layout.addFull(m_scroll);
    layout.finish();

    connect(&appState, &AppState::selectedLanguageChanged, this, &LanguageStep::redraw);
    layOutGrid();
}

LangCard *LanguageStep::card(Language language) const
{
    for (LangCard *card : m_cards) {
        if (card->language() == language)
            return card;
    }
    return nullptr;
}

void LanguageStep::redraw()
{
    const Language selected = m_appState.selectedLanguage();
    for (LangCard *card : std::as_const(m_cards))
        card->setSelected(card->language() == selected);
}

void LanguageStep::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOutGrid();
}

void LanguageStep::layOutGrid()
{
    // As many columns of at least the minimum width as fit, like an adaptive grid; a column is
    // also as wide as the widest name needs in the selected look, so choosing a language never
    // cuts its name.
    int columnWidth = minimumColumnWidth;
    for (const LangCard *card : std::as_const(m_cards))
        columnWidth = std::max(columnWidth, card->wholeNameWidth());
    const int available = std::max(0, width() - 2 * 36 - 2 * gridSidePadding);
    const auto columnsOf
        = [available](int width) { return std::max(1, (available + columnSpacing) / (width + columnSpacing)); };
    const auto rowsOf = [this](int columns) { return int((m_cards.size() + columns - 1) / columns); };
    const int columns = columnsOf(columnWidth);
    if (columns != m_columns) {
        m_columns = columns;
        for (LangCard *card : std::as_const(m_cards))
            m_gridLayout->removeWidget(card);
        for (int i = 0; i < m_cards.size(); ++i)
            m_gridLayout->addWidget(m_cards.at(i), i / columns, i % columns);
        for (int c = 0; c < m_gridLayout->columnCount(); ++c)
            m_gridLayout->setColumnStretch(c, c < columns ? 1 : 0);
    }
    const int rows = rowsOf(columns);
    const int cardHeight = m_cards.isEmpty() ? 0 : m_cards.first()->sizeHint().height();
    const int contentHeight = rows * cardHeight + (rows - 1) * rowSpacing + gridBottomPadding;
    // The rows that wider columns add for the names are added to the height limit, which would
    // otherwise cut the last row off without a scroll bar to show that more follows.
    const int addedRows = rows - rowsOf(columnsOf(minimumColumnWidth));
    m_scroll->setFixedHeight(std::min(contentHeight, maximumGridHeight + addedRows * (cardHeight + rowSpacing)));
}
