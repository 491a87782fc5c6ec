/*
 * Free helpers for a QListWidget that shows history records, with no state of their own. Each item
 * carries its record's id and its normal-form text in item data roles. A search hides the items
 * that do not match and deselects them. Every item is sized to the height its widget needs at the
 * viewport's width, and the selection is turned into offsets that count visible items only.
 */
#include "HistoryListRows.h"

#include "HistorySearch.h"

#include <QKeyEvent>
#include <QListWidget>

void HistoryListRows::configureList(QListWidget *list)
{
    list->setFrameShape(QFrame::NoFrame);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
}

void HistoryListRows::describe(QListWidgetItem *item, const TranscriptionRecord &record)
{
    item->setData(idRole, record.id);
    // The text is stored in normalization form C, and that form is what applySearch matches
    // against.
    item->setData(textRole, record.text.normalized(QString::NormalizationForm_C));
}

int HistoryListRows::applySearch(QListWidget *list, const QString &search)
{
    int shown = 0;
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem *item = list->item(row);
        const bool matches = HistorySearch::matches(item->data(textRole).toString(), search);
        item->setHidden(!matches);
        // A hidden item is deselected so that a deletion never reaches a row the user cannot see.
        if (!matches)
            item->setSelected(false);
        shown += matches ? 1 : 0;
    }
    // Heights are refreshed after the items are hidden or shown again.
    updateRowHeights(list);
    return shown;
}

void HistoryListRows::updateRowHeights(QListWidget *list)
{
    const int width = list->viewport()->width();
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem *item = list->item(row);
        QWidget *view = list->itemWidget(item);
        // An item with no widget gets a height of 0. Its size hint is set only when it differs,
        // which avoids a needless relayout.
        const QSize size(width, view ? view->heightForWidth(width) : 0);
        if (item->sizeHint() != size)
            item->setSizeHint(size);
    }
}

bool HistoryListRows::isDeleteRequest(const QListWidget *list, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    // Without a selection the key is not claimed and goes on as usual.
    return (key == Qt::Key_Delete || key == Qt::Key_Backspace) && !list->selectedItems().isEmpty();
}

bool HistoryListRows::selectForMenu(QListWidget *list, const QPoint &position)
{
    QListWidgetItem *item = list->itemAt(position);
    if (!item)
        return false;
    // A right click on a row that is already selected keeps a multi-row selection.
    if (!item->isSelected()) {
        list->clearSelection();
        item->setSelected(true);
    }
    return true;
}

QList<qsizetype> HistoryListRows::selectedShownOffsets(const QListWidget *list)
{
    QList<qsizetype> offsets;
    qsizetype shownIndex = 0;
    // Hidden items are skipped and not counted: visible, hidden, then a selected visible item
    // gives offset 1.
    for (int row = 0; row < list->count(); ++row) {
        const QListWidgetItem *item = list->item(row);
        if (item->isHidden())
            continue;
        if (item->isSelected())
            offsets.append(shownIndex);
        ++shownIndex;
    }
    return offsets;
}
