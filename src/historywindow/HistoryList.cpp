/*
 * Shows a history store's records as a view over three objects: a HistoryListModel copies the
 * records, a HistorySearchFilter over it decides which rows show, and a HistoryRowDelegate draws
 * each row and places its copy button. The view's model is the filter, so every row and offset
 * here counts shown rows only; HistoryListModel::recordAt maps an index back to its record. Two
 * persistent indexes, one for the hovered copy button and one for the pressed one, are kept in
 * step with the delegate's drawn state by the hover and mouse handlers. A press copies only when
 * it is released over the same button. Deletion is only signalled with the selected shown offsets.
 */
#include "HistoryList.h"

#include "HistoryListModel.h"
#include "HistorySearchFilter.h"
#include "platform/icons/ThemeIcons.h"
#include "platform/look/FocusMark.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QToolTip>

#include <algorithm>

namespace {

// Shown only while the pointer is over a copy button; the rest of a row has no tooltip.
const QString copyToolTip = QStringLiteral("Copy to clipboard");

} // namespace

// m_records is declared before m_filter and so is built first; the filter's constructor takes
// *m_records, so that order must stay.
HistoryList::HistoryList(HistoryRowStyle style, QWidget *parent)
    : QListView(parent)
    , m_records(new HistoryListModel(this))
    , m_filter(new HistorySearchFilter(*m_records, this))
    , m_delegate(new HistoryRowDelegate(std::move(style), this))
{
    // The view works on filter rows, so indexes from indexAt, currentIndex and the selection are
    // all shown rows.
    setModel(m_filter);
    setItemDelegate(m_delegate);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows take the height of their text at the list's width: a new width lays them out again.
    setResizeMode(QListView::Adjust);
    // Each row is measured on its own because texts wrap to different numbers of lines.
    setUniformItemSizes(false);
    // A long history is measured a batch of rows at a time between other events: the first rows
    // show at once and the application stays responsive meanwhile.
    setLayoutMode(QListView::Batched);
    // For example, a history of 1,000 records is laid out in ten batches of 100.
    setBatchSize(100);
    // Tracking and hover events deliver moves with no button held, which is what drives the copy
    // button's hover look and cursor.
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    // The list spans its window: the ring round it keeps square corners at the window's edge.
    FocusMark::setShapeRadius(this, 0);

    // The count is re-announced on any insert, removal, reset or layout change, so listeners may
    // hear it even when the number stays the same.
    for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_filter, signal, this, &HistoryList::shownCountChanged);
    connect(m_filter, &QAbstractItemModel::modelReset, this, &HistoryList::shownCountChanged);
    connect(m_filter, &QAbstractItemModel::layoutChanged, this, &HistoryList::shownCountChanged);
}

HistoryList::~HistoryList() = default;

void HistoryList::setStore(HistoryStore *store)
{
    m_records->setStore(store);
}

const QString &HistoryList::searchText() const
{
    return m_filter->searchText();
}

void HistoryList::setSearchText(const QString &text)
{
    m_filter->setSearchText(text);
}

int HistoryList::shownCount() const
{
    return m_filter->rowCount();
}

// Copies the records in their shown order; each filter row maps through to a model row.
QList<TranscriptionRecord> HistoryList::shownRecords() const
{
    QList<TranscriptionRecord> shown;
    shown.reserve(shownCount());
    for (int row = 0; row < shownCount(); ++row)
        shown.append(*HistoryListModel::recordAt(m_filter->index(row, 0)));
    return shown;
}

// Duplicate offsets give one id, because the result is a set: offsets {0, 0, 5} with three rows
// shown give one id.
QSet<QUuid> HistoryList::idsAtShownOffsets(const QList<qsizetype> &offsets) const
{
    QSet<QUuid> ids;
    for (qsizetype offset : offsets) {
        if (offset >= 0 && offset < shownCount())
            ids.insert(HistoryListModel::recordAt(m_filter->index(int(offset), 0))->id);
    }
    return ids;
}

// The selection model lists its indexes in no set order, so they are sorted ascending before being
// returned.
QList<qsizetype> HistoryList::selectedShownOffsets() const
{
    QList<qsizetype> offsets;
    for (const QModelIndex &index : selectionModel()->selectedIndexes())
        offsets.append(index.row());
    std::sort(offsets.begin(), offsets.end());
    return offsets;
}

HistoryRowDelegate::RowLayout HistoryList::rowLayout(int offset) const
{
    const QModelIndex index = m_filter->index(offset, 0);
    // visualRect is in viewport coordinates, so the layout the delegate returns is too.
    return m_delegate->rowLayout(visualRect(index), index, this);
}

void HistoryList::copyRecordText(const TranscriptionRecord &record)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(record.text);
}

QModelIndex HistoryList::copyButtonAt(const QPoint &position) const
{
    const QModelIndex index = indexAt(position);
    if (!index.isValid() || !m_delegate->copyButtonRect(visualRect(index)).contains(position))
        return {};
    return index;
}

// Compared as a persistent index, so a move within the same button changes nothing and repaints
// nothing.
void HistoryList::setHoveredCopyButton(const QModelIndex &index)
{
    if (QPersistentModelIndex(index) == m_hoveredCopy)
        return;
    const QPersistentModelIndex previous = m_hoveredCopy;
    m_hoveredCopy = index;
    // The delegate draws the button pressed only while the held button and the hovered one are the
    // same row.
    m_delegate->setCopyButtonState(m_hoveredCopy, m_pressedCopy.isValid() && m_pressedCopy == m_hoveredCopy);
    if (m_delegate->style().copyPointingHand) {
        if (m_hoveredCopy.isValid())
            viewport()->setCursor(Qt::PointingHandCursor);
        else
            viewport()->unsetCursor();
    }
    // Both the old row and the new one are repainted, so the old row loses its hover look.
    for (const QPersistentModelIndex &changed : {previous, m_hoveredCopy}) {
        if (changed.isValid())
            viewport()->update(visualRect(changed));
    }
}

bool HistoryList::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    // Returning true keeps the base view from showing its own tooltip; passing the button's rect
    // hides the tip once the pointer leaves the button.
    case QEvent::ToolTip: {
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = copyButtonAt(help->pos());
        if (index.isValid()) {
            QToolTip::showText(
                help->globalPos(), copyToolTip, viewport(), m_delegate->copyButtonRect(visualRect(index)));
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    case QEvent::HoverMove:
    case QEvent::HoverEnter:
        // Hover events are noted and still passed on to the base view below.
        setHoveredCopyButton(copyButtonAt(static_cast<QHoverEvent *>(event)->position().toPoint()));
        break;
    case QEvent::HoverLeave:
    case QEvent::Leave:
        setHoveredCopyButton(QModelIndex());
        break;
    default:
        break;
    }
    return QListView::viewportEvent(event);
}

void HistoryList::keyPressEvent(QKeyEvent *event)
{
    // Without a selection these keys fall through to the base view.
    const bool deleteKey = event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace;
    if (deleteKey && selectionModel()->hasSelection()) {
        Q_EMIT deleteRequested(selectedShownOffsets());
        event->accept();
        return;
    }
    // The keys' way to the copy button of the row they are on.
    const bool copyKey
        = event->matches(QKeySequence::Copy) || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The copy keys act on the current row, not on the selection.
    if (copyKey && currentIndex().isValid()) {
        if (const TranscriptionRecord *record = HistoryListModel::recordAt(currentIndex()))
            copyRecordText(*record);
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void HistoryList::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex button = copyButtonAt(event->position().toPoint());
    // A right or middle press on the button goes to the base view as usual. Accepting a left press
    // here without calling the base leaves the selection and the current row unchanged.
    if (event->button() == Qt::LeftButton && button.isValid()) {
        // The copy button acts like a button: the selection stays as it is.
        m_pressedCopy = button;
        m_hoveredCopy = button;
        m_delegate->setCopyButtonState(m_hoveredCopy, true);
        viewport()->update(visualRect(button));
        event->accept();
        return;
    }
    QListView::mousePressEvent(event);
}

void HistoryList::mouseMoveEvent(QMouseEvent *event)
{
    // While a press is held, only the pressed button's look follows the pointer: pressed while
    // over it, raised off it. Other rows get no hover until release.
    if (m_pressedCopy.isValid()) {
        const QModelIndex over = copyButtonAt(event->position().toPoint());
        m_delegate->setCopyButtonState(m_pressedCopy, over == QModelIndex(m_pressedCopy));
        viewport()->update(visualRect(m_pressedCopy));
        event->accept();
        return;
    }
    setHoveredCopyButton(copyButtonAt(event->position().toPoint()));
    QListView::mouseMoveEvent(event);
}

void HistoryList::mouseReleaseEvent(QMouseEvent *event)
{
    // Leaving the button and then releasing cancels the copy. The pressed row may have been
    // removed while held, which makes its persistent index invalid, so its repaint is checked.
    if (m_pressedCopy.isValid()) {
        const QPersistentModelIndex pressed = m_pressedCopy;
        m_pressedCopy = QPersistentModelIndex();
        const QModelIndex over = copyButtonAt(event->position().toPoint());
        m_hoveredCopy = over;
        m_delegate->setCopyButtonState(m_hoveredCopy, false);
        if (pressed.isValid())
            viewport()->update(visualRect(pressed));
        // Copies only for a left release over the very row that was pressed.
        if (event->button() == Qt::LeftButton && over.isValid() && over == QModelIndex(pressed)) {
            if (const TranscriptionRecord *record = HistoryListModel::recordAt(over))
                copyRecordText(*record);
        }
        event->accept();
        return;
    }
    QListView::mouseReleaseEvent(event);
}

void HistoryList::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A quick second click on the copy button copies again rather than acting on the row.
    if (copyButtonAt(event->position().toPoint()).isValid()) {
        // Treating the second click as a press makes the release that follows copy, so a double
        // click copies twice.
        mousePressEvent(event);
        return;
    }
    QListView::mouseDoubleClickEvent(event);
}

void HistoryList::contextMenuEvent(QContextMenuEvent *event)
{
    // A right click on empty space opens no menu.
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid())
        return;
    // A click on a row already selected keeps a multi-row selection, so Delete acts on all of it;
    // any other row replaces the selection.
    if (!selectionModel()->isSelected(index))
        selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    // Moves the current row to the clicked one without touching the selection.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    QMenu menu(this);
    QAction *remove = menu.addAction(ThemeIcons::themed(QStringLiteral("edit-delete")), QStringLiteral("Delete"));
    if (menu.exec(event->globalPos()) == remove)
        Q_EMIT deleteRequested(selectedShownOffsets());
}
