#include "HistoryListRows.h"

#include "HistorySearch.h"

#include <QListWidget>

void HistoryListRows::describe(QListWidgetItem *item, const TranscriptionRecord &record)
{
    item->setData(idRole, record.id);
    item->setData(textRole, record.text.normalized(QString::NormalizationForm_C));
}

int HistoryListRows::applySearch(QListWidget *list, const QString &search)
{
    int shown = 0;
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem *item = list->item(row);
        const bool matches = HistorySearch::matches(item->data(textRole).toString(), search);
        item->setHidden(!matches);
        if (!matches)
            item->setSelected(false);
        shown += matches ? 1 : 0;
    }
    updateRowHeights(list);
    return shown;
}

void HistoryListRows::updateRowHeights(QListWidget *list)
{
    const int width = list->viewport()->width();
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem *item = list->item(row);
        QWidget *view = list->itemWidget(item);
        const QSize size(width, view ? view->heightForWidth(width) : 0);
        if (item->sizeHint() != size)
            item->setSizeHint(size);
    }
}

QList<qsizetype> HistoryListRows::selectedShownOffsets(const QListWidget *list)
{
    QList<qsizetype> offsets;
    qsizetype shownIndex = 0;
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
