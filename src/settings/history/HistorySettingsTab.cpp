#include "HistorySettingsTab.h"

#include "HistorySettingsRow.h"
#include "app/AppState.h"
#include "historywindow/SaveLocationDialog.h"
#include "platform/logging/Logger.h"
#include "services/history/HistoryStore.h"
#include "settings/widgets/SettingsColors.h"
#include "settings/widgets/SettingsIcons.h"
#include "settings/widgets/SettingsText.h"

#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSaveFile>
#include <QSet>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int idRole = Qt::UserRole;
constexpr int textRole = Qt::UserRole + 1;

bool matchesSearch(const QString &normalizedText, const QString &search)
{
    return search.isEmpty()
        || normalizedText.contains(search.normalized(QString::NormalizationForm_C), Qt::CaseInsensitive);
}

// The rounded field behind the search.
class SearchFrame : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 9, 9);
        painter.fillPath(shape, SettingsColors::regularMaterial(palette()));
        painter.setPen(QPen(SettingsColors::primary(palette(), 0.06), 0.5));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 8.75, 8.75);
    }
};

// Copies the export to the chosen place in one step, replacing what is there (the dialog had
// the user agree to that), so a failed copy never leaves half a file.
void copyExportFile(const QString &from, const QString &to)
{
    QFile source(from);
    QSaveFile target(to);
    if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly)) {
        Logger::log(QStringLiteral("[HistorySettingsTab] Export copy failed: ")
            + (source.isOpen() ? target.errorString() : source.errorString()));
        return;
    }
    target.write(source.readAll());
    if (!target.commit())
        Logger::log(QStringLiteral("[HistorySettingsTab] Export copy failed: ") + target.errorString());
}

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

HistorySettingsTab::HistorySettingsTab(AppState &appState, SaveDialogFactory saveDialog, QWidget *parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_saveDialogFactory(std::move(saveDialog))
{
    setObjectName(QStringLiteral("historyTab"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeSearchField());

    m_content = new QStackedWidget(this);
    m_list = new QListWidget(m_content);
    m_list->setObjectName(QStringLiteral("historyList"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    connect(m_list, &QListWidget::customContextMenuRequested, this, &HistorySettingsTab::showRowMenu);
    m_content->addWidget(m_list);
    m_content->addWidget(makeEmptyState());
    column->addWidget(m_content, 1);

    column->addWidget(divider(this));
    column->addWidget(makeActionBar());

    const auto observe = [this] {
        if (m_observedStore)
            disconnect(m_observedStore, nullptr, this, nullptr);
        m_observedStore = store();
        if (m_observedStore)
            connect(m_observedStore, &HistoryStore::recordsChanged, this, &HistorySettingsTab::rebuildRows);
        rebuildRows();
    };
    connect(&m_appState, &AppState::historyStoreChanged, this, observe);
    observe();
}

HistorySettingsTab::~HistorySettingsTab()
{
    // A dialog closed together with the page never answers; its file goes now.
    for (const QString &file : std::as_const(m_pendingExports))
        QFile::remove(file);
}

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
    QPalette red = clearButton->palette();
    red.setColor(QPalette::ButtonText, QColor(255, 59, 48));
    clearButton->setPalette(red);
    connect(clearButton, &QPushButton::clicked, this, &HistorySettingsTab::presentClearAlert);
    row->addWidget(clearButton);
    // The small control size.
    for (QPushButton *button : {exportButton, clearButton}) {
        button->setFont(SettingsText::font(button->font(), 11));
        button->setAutoDefault(false);
    }
    return bar;
}

HistoryStore *HistorySettingsTab::store() const
{
    return m_appState.historyStore().get();
}

QList<TranscriptionRecord> HistorySettingsTab::filteredRecords() const
{
    QList<TranscriptionRecord> shown;
    if (HistoryStore *history = store()) {
        for (const TranscriptionRecord &record : history->records()) {
            if (matchesSearch(record.text.normalized(QString::NormalizationForm_C), m_searchText))
                shown.append(record);
        }
    }
    return shown;
}

void HistorySettingsTab::rebuildRows()
{
    m_list->clear();
    if (HistoryStore *history = store()) {
        for (const TranscriptionRecord &record : history->records()) {
            auto *item = new QListWidgetItem(m_list);
            item->setData(idRole, record.id);
            item->setData(textRole, record.text.normalized(QString::NormalizationForm_C));
            m_list->setItemWidget(item, new HistorySettingsRow(record));
        }
    }
    applySearch();
}

void HistorySettingsTab::applySearch()
{
    int shown = 0;
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem *item = m_list->item(row);
        const bool matches = matchesSearch(item->data(textRole).toString(), m_searchText);
        item->setHidden(!matches);
        if (!matches)
            item->setSelected(false);
        shown += matches ? 1 : 0;
    }
    updateRowHeights();
    m_content->setCurrentIndex(shown > 0 ? 0 : 1);
    m_emptyText->setText(
        m_searchText.isEmpty() ? QStringLiteral("No transcriptions yet") : QStringLiteral("No matching results"));
}

void HistorySettingsTab::updateRowHeights()
{
    const int width = m_list->viewport()->width();
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem *item = m_list->item(row);
        QWidget *view = m_list->itemWidget(item);
        const QSize size(width, view ? view->heightForWidth(width) : 0);
        if (item->sizeHint() != size)
            item->setSizeHint(size);
    }
}

bool HistorySettingsTab::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list->viewport() && event->type() == QEvent::Resize) {
        updateRowHeights();
    } else if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Delete || key == Qt::Key_Backspace) && !m_list->selectedItems().isEmpty()) {
            deleteSelectedRows();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void HistorySettingsTab::showRowMenu(const QPoint &position)
{
    QListWidgetItem *item = m_list->itemAt(position);
    if (!item)
        return;
    if (!item->isSelected()) {
        m_list->clearSelection();
        item->setSelected(true);
    }
    QMenu menu(this);
    QAction *remove = menu.addAction(QStringLiteral("Delete"));
    if (menu.exec(m_list->viewport()->mapToGlobal(position)) == remove)
        deleteSelectedRows();
}

void HistorySettingsTab::deleteSelectedRows()
{
    QList<qsizetype> offsets;
    qsizetype shownIndex = 0;
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem *item = m_list->item(row);
        if (item->isHidden())
            continue;
        if (item->isSelected())
            offsets.append(shownIndex);
        ++shownIndex;
    }
    deleteHistoryRows(offsets);
}

void HistorySettingsTab::deleteHistoryRows(const QList<qsizetype> &offsets)
{
    const QList<TranscriptionRecord> shown = filteredRecords();
    QSet<QUuid> ids;
    for (qsizetype offset : offsets) {
        if (offset >= 0 && offset < shown.size())
            ids.insert(shown.at(offset).id);
    }
    HistoryStore *history = store();
    if (history) {
        QSet<qsizetype> positions;
        const QList<TranscriptionRecord> &records = history->records();
        for (qsizetype i = 0; i < records.size(); ++i) {
            if (ids.contains(records.at(i).id))
                positions.insert(i);
        }
        history->deleteRecords(positions);
    }
    m_appState.setTranscriptions(history ? history->records() : QList<TranscriptionRecord>());
}

void HistorySettingsTab::presentClearAlert()
{
    if (m_clearAlert) {
        m_clearAlert->raise();
        return;
    }
    const QString title = QStringLiteral("Clear All History?");
    auto *alert = new QMessageBox(QMessageBox::Warning, title, title, QMessageBox::NoButton, this);
    alert->setObjectName(QStringLiteral("clearAlert"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setTextFormat(Qt::PlainText);
    alert->setInformativeText(QStringLiteral("This action cannot be undone."));
    QPushButton *cancel = alert->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    QPushButton *clear = alert->addButton(QStringLiteral("Clear All"), QMessageBox::DestructiveRole);
    alert->setDefaultButton(cancel);
    alert->setEscapeButton(cancel);
    connect(alert, &QMessageBox::buttonClicked, this, [this, clear](QAbstractButton *button) {
        if (button == clear)
            confirmClearHistory();
    });
    m_clearAlert = alert;
    alert->open();
}

void HistorySettingsTab::confirmClearHistory()
{
    HistoryStore *history = store();
    if (history)
        history->clearAll();
    m_appState.setTranscriptions(history ? history->records() : QList<TranscriptionRecord>());
}

void HistorySettingsTab::exportHistory()
{
    HistoryStore *history = store();
    if (!history)
        return;
    const auto exported = history->exportJSON();
    if (!exported)
        return;
    if (!m_saveDialog && m_saveDialogFactory)
        m_saveDialog = m_saveDialogFactory();
    if (!m_saveDialog) {
        QFile::remove(*exported);
        return;
    }
    const QString temporaryFile = *exported;
    m_pendingExports.append(temporaryFile);
    m_saveDialog->ask(this, QFileInfo(temporaryFile).fileName(),
        [this, temporaryFile](std::optional<QString> chosenPath) { finishHistoryExport(temporaryFile, chosenPath); });
}

void HistorySettingsTab::finishHistoryExport(const QString &temporaryFile, const std::optional<QString> &chosenPath)
{
    m_pendingExports.removeOne(temporaryFile);
    bool keepTemporaryFile = false;
    if (chosenPath && !chosenPath->isEmpty()) {
        // Saved over the temporary file itself: that file is the export now.
        keepTemporaryFile = QFileInfo(*chosenPath).canonicalFilePath() == QFileInfo(temporaryFile).canonicalFilePath();
        if (!keepTemporaryFile)
            copyExportFile(temporaryFile, *chosenPath);
    }
    if (!keepTemporaryFile)
        QFile::remove(temporaryFile);
}
