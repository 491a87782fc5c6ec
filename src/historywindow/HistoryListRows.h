#pragma once

#include "services/model/TranscriptionRecord.h"

#include <QList>
#include <QString>

#include <Qt>

class QEvent;
class QListWidget;
class QListWidgetItem;
class QPoint;

// The bookkeeping of a history list whose rows are item widgets: each item carries its record's
// id and searchable text, the search hides the rows that do not match, and rows take the height
// their widget needs at the list's width.
namespace HistoryListRows {

inline constexpr int idRole = Qt::UserRole;
inline constexpr int textRole = Qt::UserRole + 1;

// Sets `list` up for record rows: no frame, extended selection, smooth scrolling, no horizontal
// scroll bar, and a context menu of its owner's.
void configureList(QListWidget *list);

// Stores the id and the text (normalization form C) of `record` in `item`.
void describe(QListWidgetItem *item, const TranscriptionRecord &record);

// Hides (and deselects) the rows whose text does not match `search`; returns how many are shown.
int applySearch(QListWidget *list, const QString &search);

// Gives every row the height its widget needs at the viewport's width.
void updateRowHeights(QListWidget *list);

// Whether `event`, sent to `list`, asks to delete the selected rows: Delete or Backspace while
// rows are selected.
bool isDeleteRequest(const QListWidget *list, QEvent *event);

// Makes the row at `position` (viewport coordinates) the selection unless it is already part of
// it, for a context menu over it; false when there is no row.
bool selectForMenu(QListWidget *list, const QPoint &position);

// The selected rows as offsets among the shown rows.
QList<qsizetype> selectedShownOffsets(const QListWidget *list);

} // namespace HistoryListRows
