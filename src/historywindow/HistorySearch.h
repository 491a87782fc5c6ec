#pragma once

#include "services/model/TranscriptionRecord.h"

#include <QList>
#include <QLocale>
#include <QSet>
#include <QString>
#include <QUuid>

class HistoryStore;

// The search over the history's texts: a record matches when its text contains the search
// without regard to case under the user's locale, as canonically equivalent text.
namespace HistorySearch {

// The form in which texts and searches are compared: composed (normalization form C), then in
// the lower case of `locale`.
QString searchKey(const QString &text, const QLocale &locale = QLocale());

// Whether the text whose key is `textKey` contains the search whose key is `searchKey`; an
// empty search matches every text.
bool matches(const QString &textKey, const QString &searchKey);

// The records of `store` that match `search`, in the store's order; empty without a store.
QList<TranscriptionRecord> filteredRecords(const HistoryStore *store, const QString &search);

// Deletes from `store` the records whose id is one of `ids`, in one change.
void deleteRecordsWithIds(HistoryStore &store, const QSet<QUuid> &ids);

} // namespace HistorySearch
