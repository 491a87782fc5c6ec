#include "HistoryView.h"

#include "FileSaveLocationDialog.h"
#include "HistoryClearAlert.h"
#include "HistoryFormat.h"
#include "HistoryList.h"
#include "HistorySearch.h"
#include "app/AppState.h"
#include "platform/icons/ThemeIcons.h"
#include "platform/look/FocusMark.h"
#include "platform/look/Look.h"
#include "services/history/HistoryStore.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The window's symbols, monochrome and tinted like its texts.
const QString searchSymbol = QStringLiteral("edit-find");
const QString clearSearchSymbol = QStringLiteral("edit-clear");
const QString emptySymbol = QStringLiteral("dialog-messages");
const QString exportSymbol = QStringLiteral("document-export");
const QString clearAllSymbol = QStringLiteral("edit-delete");
const QString copySymbol = QStringLiteral("edit-copy");

// `color` as the variant that reads as body text on the window and on the list's base.
QColor readableText(const QWidget *widget, const QColor &color)
{
    const QPalette &palette = widget->palette();
    return Look::readableOn(color, {palette.color(QPalette::Window), palette.color(QPalette::Base)},
        Look::Contrast::forTextColour(QFont::Normal));
}

// The secondary style: the palette's placeholder text colour, readable.
QColor secondaryColor(const QWidget *widget)
{
    return readableText(widget, widget->palette().color(QPalette::PlaceholderText));
}

// The tertiary style: the text colour, faint, readable.
QColor tertiaryColor(const QWidget *widget)
{
    QColor color = widget->palette().color(QPalette::WindowText);
    // Faded to 30% opacity before readableOn adjusts it.
    color.setAlphaF(0.3f);
    return readableText(widget, color);
}

void setTextColor(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

QIcon symbolIcon(const QString &name, int pixels, const QColor &color, const QWidget *widget)
{
    return QIcon(ThemeIcons::tinted(name, pixels, color, widget->devicePixelRatioF()));
}

// Between a button's symbol and its title: a symbol that fills its whole square (Adwaita's) would
// touch the title at the style's own spacing.
constexpr int labelSymbolGap = 4;
constexpr int labelSymbolSize = 14;

// The symbol of a button with a title, with room for the gap after it.
QIcon labelSymbolIcon(const QString &name, const QColor &color, const QWidget *widget)
{
    const qreal ratio = widget->devicePixelRatioF();
    const QPixmap symbol = ThemeIcons::tinted(name, labelSymbolSize, color, ratio);
    // The icon is wider than the symbol by the gap. Example: at ratio 2 it is (14 + 4) × 2 = 36 by
    // 28 pixels, with the symbol at the left and 4 logical px left empty.
    QPixmap padded(QSize(qRound((labelSymbolSize + labelSymbolGap) * ratio), qRound(labelSymbolSize * ratio)));
    padded.setDevicePixelRatio(ratio);
    padded.fill(Qt::transparent);
    // A symbol that fails to load leaves a transparent icon of the same size, so the title keeps
    // its place.
    if (!symbol.isNull())
        QPainter(&padded).drawPixmap(QPointF(0, 0), symbol);
    return QIcon(padded);
}

// The window's rows: the flag at 16 px, the text cut to three lines, the meta line of the time,
// the duration and the model, and the copy button at the top.
HistoryRowStyle windowRowStyle(const QWidget *window)
{
    HistoryRowStyle style;
    // The list runs edge to edge; the rows keep the header's inset.
    style.padding = QMargins(16, 4, 10, 4);
    // The middle dots are separate parts, so the delegate spaces each one by metaSpacing.
    style.metaParts = [](const TranscriptionRecord &record) {
        return QStringList {HistoryFormat::creationTimeText(record.createdAt), QStringLiteral("·"),
            HistoryFormat::durationText(record.durationSeconds), QStringLiteral("·"), record.modelUsed};
    };
    style.metaColor = secondaryColor(window);
    // The copy icon is tinted once, with the window's palette at the time of the call.
    style.copyIcon = symbolIcon(copySymbol, style.copyIconSize.width(), secondaryColor(window), window);
    return style;
}

QFont pixelFont(const QFont &base, int pixels, QFont::Weight weight = QFont::Normal)
{
    return Look::font(base, pixels, weight);
}

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

} // namespace

// Qt::Window makes this a top-level window even when it has a parent.
HistoryView::HistoryView(AppState &appState, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
    , m_appState(appState)
    , m_saveDialog(std::make_unique<FileSaveLocationDialog>())
    , m_export(QStringLiteral("[HistoryView]"), appState)
{
    setObjectName(QStringLiteral("historyWindow"));
    setWindowTitle(QStringLiteral("Transcription History"));
    setFixedSize(480, 500);
    FocusMark::install(this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeHeader());
    column->addWidget(makeSearchBar());
    column->addSpacing(8);
    column->addWidget(divider(this));

    m_content = new QStackedWidget(this);
    // The list is page 0 and the empty state is page 1. showSearchResult switches pages by these
    // indexes.
    m_list = new HistoryList(windowRowStyle(this), m_content);
    m_list->setObjectName(QStringLiteral("historyList"));
    m_list->setSpacing(0);
    connect(m_list, &HistoryList::deleteRequested, this, &HistoryView::deleteHistoryRows);
    connect(m_list, &HistoryList::shownCountChanged, this, &HistoryView::showSearchResult);
    m_content->addWidget(m_list);
    m_content->addWidget(makeEmptyState());
    column->addWidget(m_content, 1);

    column->addWidget(divider(this));
    column->addWidget(makeBottomBar());

    connect(&m_appState, &AppState::historyStoreChanged, this, &HistoryView::observeStore);
    // The first call hands the current store to the list and connects to it.
    observeStore();
}

HistoryView::~HistoryView() = default;

QWidget *HistoryView::makeHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(16, 16, 16, 8);
    auto *title = plainLabel(QStringLiteral("Transcription History"), header);
    title->setFont(pixelFont(title->font(), 15, QFont::DemiBold));
    row->addWidget(title);
    row->addStretch(1);
    m_countLabel = plainLabel(QString(), header);
    m_countLabel->setObjectName(QStringLiteral("countLabel"));
    m_countLabel->setFont(pixelFont(m_countLabel->font(), 11));
    setTextColor(m_countLabel, secondaryColor(this));
    row->addWidget(m_countLabel);
    return header;
}

QWidget *HistoryView::makeSearchBar()
{
    auto *outer = new QWidget(this);
    auto *outerRow = new QHBoxLayout(outer);
    outerRow->setContentsMargins(16, 0, 16, 0);

    auto *bar = new QFrame(outer);
    bar->setObjectName(QStringLiteral("searchBar"));
    // A 6% tint of the text colour. The style sheet's object-name selector keeps the fill on the
    // bar, not its children.
    const QColor fill = withAlpha(palette().color(QPalette::Text), 0.06);
    bar->setStyleSheet(
        QStringLiteral("#searchBar { background-color: %1; border-radius: 8px; }").arg(fill.name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(6);

    auto *glass = new QLabel(bar);
    glass->setPixmap(ThemeIcons::tinted(searchSymbol, 14, secondaryColor(this), devicePixelRatioF()));
    row->addWidget(glass);

    m_searchField = new QLineEdit(bar);
    m_searchField->setObjectName(QStringLiteral("searchField"));
    m_searchField->setFrame(false);
    m_searchField->setPlaceholderText(QStringLiteral("Search..."));
    m_searchField->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    // Every keystroke filters the list again.
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_searchText = text;
        applySearch();
    });
    row->addWidget(m_searchField, 1);

    m_clearSearchButton = new QToolButton(bar);
    m_clearSearchButton->setObjectName(QStringLiteral("clearSearchButton"));
    m_clearSearchButton->setAutoRaise(true);
    m_clearSearchButton->setFocusPolicy(Qt::NoFocus);
    m_clearSearchButton->setIcon(symbolIcon(clearSearchSymbol, 14, secondaryColor(this), this));
    m_clearSearchButton->setIconSize(QSize(14, 14));
    m_clearSearchButton->setVisible(false);
    // Clearing the field emits textChanged, which runs the search with empty text and so hides
    // this button.
    connect(m_clearSearchButton, &QToolButton::clicked, m_searchField, &QLineEdit::clear);
    row->addWidget(m_clearSearchButton);

    outerRow->addWidget(bar);
    return outer;
}

QWidget *HistoryView::makeEmptyState()
{
    auto *empty = new QWidget(this);
    empty->setObjectName(QStringLiteral("emptyState"));
    auto *column = new QVBoxLayout(empty);
    column->setSpacing(8);
    column->addStretch(1);

    auto *symbol = new QLabel(empty);
    symbol->setPixmap(ThemeIcons::tinted(
        emptySymbol, 36, withAlpha(palette().color(QPalette::WindowText), 0.22), devicePixelRatioF()));
    symbol->setAlignment(Qt::AlignCenter);
    column->addWidget(symbol);

    m_emptyTitle = plainLabel(QString(), empty);
    m_emptyTitle->setObjectName(QStringLiteral("emptyTitle"));
    m_emptyTitle->setFont(pixelFont(m_emptyTitle->font(), 13));
    setTextColor(m_emptyTitle, secondaryColor(this));
    m_emptyTitle->setAlignment(Qt::AlignCenter);
    column->addWidget(m_emptyTitle);

    m_emptyMessage = plainLabel(QStringLiteral("Start recording to see your transcriptions here."), empty);
    m_emptyMessage->setObjectName(QStringLiteral("emptyMessage"));
    m_emptyMessage->setFont(pixelFont(m_emptyMessage->font(), 11));
    setTextColor(m_emptyMessage, tertiaryColor(this));
    m_emptyMessage->setAlignment(Qt::AlignCenter);
    column->addWidget(m_emptyMessage);

    column->addStretch(1);
    return empty;
}

QWidget *HistoryView::makeBottomBar()
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(12);

    m_exportButton = new QPushButton(
        labelSymbolIcon(exportSymbol, palette().color(QPalette::ButtonText), this), QStringLiteral("Export JSON"), bar);
    m_exportButton->setObjectName(QStringLiteral("exportButton"));
    connect(m_exportButton, &QPushButton::clicked, this, &HistoryView::exportHistory);
    row->addWidget(m_exportButton);
    row->addStretch(1);

    m_clearAllButton = new QPushButton(QStringLiteral("Clear All"), bar);
    m_clearAllButton->setObjectName(QStringLiteral("clearAllButton"));
    // The platform's red as it reads on the button: a lighter variant on a dark palette, on a
    // darker face where a lighter red would turn pink.
    const QPalette red = Look::inkButtonPalette(
        m_clearAllButton->palette(), Look::alertRed(), Look::Contrast::forTextColour(QFont::Normal));
    m_clearAllButton->setIcon(labelSymbolIcon(clearAllSymbol, red.color(QPalette::Active, QPalette::ButtonText), this));
    m_clearAllButton->setPalette(red);
    connect(m_clearAllButton, &QPushButton::clicked, this, &HistoryView::presentClearAlert);
    row->addWidget(m_clearAllButton);

    // The small control size.
    for (QPushButton *button : {m_exportButton, m_clearAllButton}) {
        button->setFont(pixelFont(button->font(), 11));
        // The icon size matches the padded pixmaps of labelSymbolIcon (18×14), so the 4 px gap is
        // kept.
        button->setIconSize(QSize(labelSymbolSize + labelSymbolGap, labelSymbolSize));
        button->setAutoDefault(false);
    }
    return bar;
}

void HistoryView::setSaveLocationDialog(std::unique_ptr<SaveLocationDialog> dialog)
{
    m_saveDialog = std::move(dialog);
}

HistoryStore *HistoryView::store() const
{
    return m_appState.historyStore().get();
}

void HistoryView::observeStore()
{
    // Drops every connection from the previous store to this window, so its recordsChanged no
    // longer updates the count.
    if (m_observedStore)
        disconnect(m_observedStore, nullptr, this, nullptr);
    m_observedStore = store();
    // The list follows the store before the count does.
    m_list->setStore(m_observedStore);
    if (m_observedStore)
        connect(m_observedStore, &HistoryStore::recordsChanged, this, &HistoryView::showCount);
    showCount();
    showSearchResult();
}

QList<TranscriptionRecord> HistoryView::filteredRecords() const
{
    return m_list->shownRecords();
}

bool HistoryView::showClearAlert() const
{
    return !m_clearAlert.isNull();
}

void HistoryView::showCount()
{
    // Without a store, the total count is 0.
    HistoryStore *history = store();
    const qsizetype all = history ? history->records().size() : 0;
    const qsizetype shown = m_list->shownCount();
    // Under a search that leaves some out, how many of them the list shows.
    m_countLabel->setText(m_searchText.isEmpty() || shown == all
            ? QString::number(all) + QStringLiteral(" entries")
            : QStringLiteral("%1 of %2 entries").arg(shown).arg(all));
}

void HistoryView::applySearch()
{
    m_list->setSearchText(m_searchText);
    showSearchResult();
}

void HistoryView::showSearchResult()
{
    const int shown = m_list->shownCount();
    showCount();
    m_clearSearchButton->setVisible(!m_searchText.isEmpty());
    // Shows the empty state whenever no row is shown, with wording that depends on whether a
    // search is active.
    m_content->setCurrentIndex(shown > 0 ? 0 : 1);
    m_emptyTitle->setText(
        m_searchText.isEmpty() ? QStringLiteral("No transcriptions yet") : QStringLiteral("No results found"));
    m_emptyMessage->setVisible(m_searchText.isEmpty());
    // Clear All is enabled only while some row is shown, even though it clears every record.
    m_clearAllButton->setEnabled(shown > 0);
}

// Shown offsets are turned into record ids by the list before deleting, because under a search
// they differ from the store's offsets.
void HistoryView::deleteHistoryRows(const QList<qsizetype> &shownOffsets)
{
    HistoryStore *history = store();
    if (history)
        HistorySearch::deleteRecordsWithIds(*history, m_list->idsAtShownOffsets(shownOffsets));
    // AppState receives the store's remaining records, or an empty list when there is no store.
    m_appState.setTranscriptions(history ? history->records() : QList<TranscriptionRecord>());
}

void HistoryView::presentClearAlert()
{
    // The alert is held in m_clearAlert, which showClearAlert reads. Only confirming it runs
    // confirmClearHistory.
    HistoryClearAlert::present(m_clearAlert, this,
        QStringLiteral("All transcription records will be permanently deleted. This cannot be undone."),
        [this] { confirmClearHistory(); });
}

void HistoryView::confirmClearHistory()
{
    HistoryStore *history = store();
    if (history)
        history->clearAll();
    m_appState.setTranscriptions(history ? history->records() : QList<TranscriptionRecord>());
}

void HistoryView::exportHistory()
{
    // Without a store, nothing is exported.
    if (HistoryStore *history = store())
        m_export.start(*history, m_saveDialog.get(), this);
}
