#pragma once

#include "services/model/TranscriptionRecord.h"

#include <QList>
#include <QString>

class HistoryStore;

// The search over the history's texts and deleting what it shows: a record matches when its
// text contains the search, case-insensitively, as canonically equivalent text.
namespace HistorySearch {

// Whether `normalizedText` (in normalization form C) contains `search`; an empty search matches.
bool matches(const QString &normalizedText, const QString &search);

// The records of `store` that match `search`, in the store's order; empty without a store.
QList<TranscriptionRecord> filteredRecords(const HistoryStore *store, const QString &search);

// Deletes from `store` the records at `shownOffsets` of filteredRecords(store, search); offsets
// out of range are passed over.
void deleteShownRecords(HistoryStore &store, const QString &search, const QList<qsizetype> &shownOffsets);

} // namespace HistorySearch
