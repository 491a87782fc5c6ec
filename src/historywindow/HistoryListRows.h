#pragma once

#include "services/model/TranscriptionRecord.h"

#include <QList>
#include <QString>

#include <Qt>

class QListWidget;
class QListWidgetItem;

// The bookkeeping of a history list whose rows are item widgets: each item carries its record's
// id and searchable text, the search hides the rows that do not match, and rows take the height
// their widget needs at the list's width.
namespace HistoryListRows {

inline constexpr int idRole = Qt::UserRole;
inline constexpr int textRole = Qt::UserRole + 1;

// Stores the id and the text (normalization form C) of `record` in `item`.
void describe(QListWidgetItem *item, const TranscriptionRecord &record);

// Hides (and deselects) the rows whose text does not match `search`; returns how many are shown.
int applySearch(QListWidget *list, const QString &search);

// Gives every row the height its widget needs at the viewport's width.
void updateRowHeights(QListWidget *list);

// The selected rows as offsets among the shown rows.
QList<qsizetype> selectedShownOffsets(const QListWidget *list);

} // namespace HistoryListRows
