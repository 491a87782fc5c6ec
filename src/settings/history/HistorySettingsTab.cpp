/*
 * Builds the History page as a search field over a stack, then a divider and an action bar. The
 * stack holds the record list at index 0 and the empty-state page at index 1. Typing stores the
 * search text and hands it to the list, and each change in the list's shown count picks the stack
 * page. The page reads the store from AppState on every use and reattaches the list whenever
 * AppState reports a new store. Deleting and clearing change the store, then push its records back
 * into AppState. Export creates its save dialog lazily and reuses it.
 */
#include "HistorySettingsTab.h"

#include "HistorySettingsRow.h"
#include "app/AppState.h"
#include "historywindow/HistoryClearAlert.h"
#include "historywindow/HistoryList.h"
#include "historywindow/HistorySearch.h"
#include "historywindow/SaveLocationDialog.h"
#include "platform/look/Look.h"
#include "services/history/HistoryStore.h"
#include "settings/widgets/SettingsColors.h"
#include "settings/widgets/SettingsIcons.h"
#include "settings/widgets/SettingsPanel.h"
#include "settings/widgets/SettingsText.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The rounded field behind the search.
class SearchFrame : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // Fills the whole widget as a panel with radius 9, in colours taken from the current palette.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        SettingsPanel::paint(painter, QRectF(rect()), 9, SettingsColors::regularMaterial(palette()),
            SettingsColors::primary(palette(), 0.06));
    }
};

// A one-pixel plain horizontal rule in the palette's Midlight colour, placed between the list and
// the action bar.
QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    line->setForegroundRole(QPalette::Midlight);
    return line;
}

} // namespace

// The order matters. `m_content` must exist before the list is parented to it. The list and the
// empty state are added in that order so their indexes are 0 and 1, which showSearchResult relies
// on. `m_emptyText` is created inside makeEmptyState, so `observe()` must not run before it.
HistorySettingsTab::HistorySettingsTab(AppState &appState, SaveDialogFactory saveDialog, QWidget *parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_saveDialogFactory(std::move(saveDialog))
    , m_export(QStringLiteral("[HistorySettingsTab]"), appState)
{
    setObjectName(QStringLiteral("historyTab"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeSearchField());

    m_content = new QStackedWidget(this);
    // The row style, including its tinted copy icon, is built once from the palette and pixel
    // ratio at construction.
    m_list = new HistoryList(HistorySettingsRow::style(palette(), devicePixelRatioF()), m_content);
    m_list->setObjectName(QStringLiteral("historyList"));
    connect(m_list, &HistoryList::deleteRequested, this, &HistorySettingsTab::deleteHistoryRows);
    connect(m_list, &HistoryList::shownCountChanged, this, &HistorySettingsTab::showSearchResult);
    m_content->addWidget(m_list);
    m_content->addWidget(makeEmptyState());
    column->addWidget(m_content, 1);

    column->addWidget(divider(this));
    column->addWidget(makeActionBar());

    // Runs once now and again on each store change, so the list and the empty text always match
    // the current store.
    const auto observe = [this] {
        m_list->setStore(store());
        showSearchResult();
    };
    connect(&m_appState, &AppState::historyStoreChanged, this, observe);
    observe();
}

HistorySettingsTab::~HistorySettingsTab() = default;

QWidget *HistorySettingsTab::makeSearchField()
{
    auto *outer = new QWidget(this);
    auto *outerRow = new QHBoxLayout(outer);
    outerRow->setContentsMargins(16, 12, 16, 8);
    auto *frame = new SearchFrame(outer);
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(8);
    auto *glass = new QLabel(frame);
    glass->setPixmap(
        SettingsIcons::tinted(SettingsIcons::search, 13, SettingsColors::tertiary(palette()), devicePixelRatioF()));
    row->addWidget(glass);
    m_searchField = new QLineEdit(frame);
    m_searchField->setObjectName(QStringLiteral("searchField"));
    m_searchField->setFrame(false);
    m_searchField->setPlaceholderText(QStringLiteral("Search transcriptions..."));
    m_searchField->setFont(SettingsText::font(m_searchField->font(), 13));
    m_searchField->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    // Refilters on every edit, including clearing the field.
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_searchText = text;
        applySearch();
    });
    row->addWidget(m_searchField, 1);
    outerRow->addWidget(frame);
    return outer;
}

QWidget *HistorySettingsTab::makeEmptyState()
{
    auto *empty = new QWidget(this);
    empty->setObjectName(QStringLiteral("emptyState"));
    auto *column = new QVBoxLayout(empty);
    column->setSpacing(8);
    column->addStretch(1);
    auto *symbol = new QLabel(empty);
    symbol->setPixmap(SettingsIcons::tinted(
        SettingsIcons::textBubble, 36, SettingsColors::quaternary(palette()), devicePixelRatioF()));
    symbol->setAlignment(Qt::AlignCenter);
    column->addWidget(symbol);
    m_emptyText = SettingsText::label(QString(), 13, QFont::Normal, empty);
    m_emptyText->setObjectName(QStringLiteral("emptyText"));
    m_emptyText->setAlignment(Qt::AlignCenter);
    SettingsText::setTextColor(m_emptyText, SettingsColors::secondary(palette()));
    column->addWidget(m_emptyText);
    column->addStretch(1);
    return empty;
}

QWidget *HistorySettingsTab::makeActionBar()
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 9, 16, 9);
    auto *exportButton = new QPushButton(QStringLiteral("Export JSON"), bar);
    exportButton->setObjectName(QStringLiteral("exportButton"));
    connect(exportButton, &QPushButton::clicked, this, &HistorySettingsTab::exportHistory);
    row->addWidget(exportButton);
    row->addStretch(1);
    auto *clearButton = new QPushButton(QStringLiteral("Clear All"), bar);
    clearButton->setObjectName(QStringLiteral("clearAllButton"));
    clearButton->setPalette(
        Look::inkButtonPalette(clearButton->palette(), Look::alertRed(), Look::Contrast::forTextColour(QFont::Normal)));
    connect(clearButton, &QPushButton::clicked, this, &HistorySettingsTab::presentClearAlert);
    row->addWidget(clearButton);
    // The small control size.
    for (QPushButton *button : {exportButton, clearButton}) {
        button->setFont(SettingsText::font(button->font(), 11));
        button->setAutoDefault(false);
    }
    return bar;
}

// May be null. Every caller checks the result before using it.
HistoryStore *HistorySettingsTab::store() const
{
    return m_appState.historyStore().get();
}

// Delegates to the list, so the order and filter match what is on screen.
QList<TranscriptionRecord> HistorySettingsTab::filteredRecords() const
{
    return m_list->shownRecords();
}

void HistorySettingsTab::applySearch()
{
    m_list->setSearchText(m_searchText);
    showSearchResult();
}

void HistorySettingsTab::showSearchResult()
{
    // With any row shown, the list is visible. Otherwise the text tells an empty history ("No
    // transcriptions yet") apart from a search with no hits ("No matching results").
    m_content->setCurrentIndex(m_list->shownCount() > 0 ? 0 : 1);
    m_emptyText->setText(
        m_searchText.isEmpty() ? QStringLiteral("No transcriptions yet") : QStringLiteral("No matching results"));
}

// Shown offsets are turned into record ids through the list's current rows before anything is
// deleted. AppState then gets the store's remaining records, or an empty list when there is no
// store.
void HistorySettingsTab::deleteHistoryRows(const QList<qsizetype> &offsets)
{
    HistoryStore *history = store();
    if (history)
        HistorySearch::deleteRecordsWithIds(*history, m_list->idsAtShownOffsets(offsets));
    m_appState.setTranscriptions(history ? history->records() : QList<TranscriptionRecord>());
}

void HistorySettingsTab::presentClearAlert()
{
    // `m_clearAlert` tracks the open alert, so showClearAlert is true while it is up. Clearing
    // happens only through the confirm callback.
    HistoryClearAlert::present(
        m_clearAlert, this, QStringLiteral("This action cannot be undone."), [this] { confirmClearHistory(); });
}

void HistorySettingsTab::confirmClearHistory()
{
    HistoryStore *history = store();
    if (history)
        history->clearAll();
    // Runs even without a store, which empties AppState's transcriptions.
    m_appState.setTranscriptions(history ? history->records() : QList<TranscriptionRecord>());
}

void HistorySettingsTab::exportHistory()
{
    HistoryStore *history = store();
    if (!history)
        return;
    // The factory runs at most once while a dialog is held. Without a factory, start receives a
    // null dialog.
    if (!m_saveDialog && m_saveDialogFactory)
        m_saveDialog = m_saveDialogFactory();
    m_export.start(*history, m_saveDialog.get(), this);
}
