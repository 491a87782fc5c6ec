#include "HistorySearch.h"

#include "services/history/HistoryStore.h"

#include <QSet>

bool HistorySearch::matches(const QString &normalizedText, const QString &search)
{
    return search.isEmpty()
        || normalizedText.contains(search.normalized(QString::NormalizationForm_C), Qt::CaseInsensitive);
}

QList<TranscriptionRecord> HistorySearch::filteredRecords(const HistoryStore *store, const QString &search)
{
    QList<TranscriptionRecord> shown;
    if (store) {
        for (const TranscriptionRecord &record : store->records()) {
            if (matches(record.text.normalized(QString::NormalizationForm_C), search))
                shown.append(record);
        }
    }
    return shown;
}

void HistorySearch::deleteShownRecords(HistoryStore &store, const QString &search, const QList<qsizetype> &shownOffsets)
{
    const QList<TranscriptionRecord> shown = filteredRecords(&store, search);
    QSet<QUuid> ids;
    for (qsizetype offset : shownOffsets) {
        if (offset >= 0 && offset < shown.size())
            ids.insert(shown.at(offset).id);
    }
    QSet<qsizetype> offsets;
    const QList<TranscriptionRecord> &records = store.records();
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (ids.contains(records.at(i).id))
            offsets.insert(i);
    }
    store.deleteRecords(offsets);
}
