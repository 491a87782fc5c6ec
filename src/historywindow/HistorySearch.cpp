#include "HistorySearch.h"

#include "services/history/HistoryStore.h"

QString HistorySearch::searchKey(const QString &text, const QLocale &locale)
{
    QString key = locale.toLower(text.normalized(QString::NormalizationForm_C));
    // Outside Turkish and Azeri the lower case of the dotted capital I is a plain i followed by
    // a combining dot above; it is the letter i that people type to find it.
    key.replace(QStringLiteral("i\u0307"), QStringLiteral("i"));
    return key;
}

bool HistorySearch::matches(const QString &textKey, const QString &searchKey)
{
    return searchKey.isEmpty() || textKey.contains(searchKey);
}

QList<TranscriptionRecord> HistorySearch::filteredRecords(const HistoryStore *store, const QString &search)
{
    if (!store)
        return {};
    if (search.isEmpty())
        return store->records();
    const QLocale locale;
    const QString key = searchKey(search, locale);
    QList<TranscriptionRecord> shown;
    for (const TranscriptionRecord &record : store->records()) {
        if (matches(searchKey(record.text, locale), key))
            shown.append(record);
    }
    return shown;
}

void HistorySearch::deleteRecordsWithIds(HistoryStore &store, const QSet<QUuid> &ids)
{
    QSet<qsizetype> offsets;
    const QList<TranscriptionRecord> &records = store.records();
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (ids.contains(records.at(i).id))
            offsets.insert(i);
    }
    store.deleteRecords(offsets);
}
