/*
 * Keeps its own copy of a history store's records as rows, each with caches that views and the
 * search filter fill on demand: the text's search key, and its line count at one width. When the
 * store reports a change, followStore compares the store's new list with the rows by id. It
 * removes the runs of rows that are gone, checks that the rows left are still in the store's
 * order, then inserts the runs of new records and replaces rows whose record changed. Views
 * therefore keep their selection and scroll position. A list with repeated ids, or one whose kept
 * records changed order, resets the whole model instead. sourceOf and recordAt reach a row through
 * any chain of proxy models.
 */
#include "HistoryListModel.h"

#include "HistorySearch.h"
#include "services/history/HistoryStore.h"

#include <QAbstractProxyModel>
#include <QHash>

#include <cmath>

namespace {

// Equal records, comparing the texts' storage before their characters: the store's list and
// ours share the texts of the records they both hold.
bool sameRecord(const TranscriptionRecord &a, const TranscriptionRecord &b)
{
    // Comparing the storage pointers is a quick path for shared texts; unequal pointers fall back
    // to comparing the characters.
    const bool sameText
        = (a.text.constData() == b.text.constData() && a.text.size() == b.text.size()) || a.text == b.text;
    // NaN never equals itself, so two NaN durations are counted as the same; otherwise a record
    // with a NaN duration would look changed on every update.
    return a.id == b.id && sameText && a.language == b.language && a.createdAt == b.createdAt
        && (a.durationSeconds == b.durationSeconds || (std::isnan(a.durationSeconds) && std::isnan(b.durationSeconds)))
        && a.modelUsed == b.modelUsed;
}

} // namespace

HistoryListModel::HistoryListModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

void HistoryListModel::setStore(HistoryStore *store)
{
    // Drops only this model's connections to the old store, so that store's changes stop reaching
    // it.
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (m_store)
        connect(m_store, &HistoryStore::recordsChanged, this, &HistoryListModel::followStore);
    // Resets even when the store is the same one, which also drops every row's caches.
    reset(m_store ? m_store->records() : QList<TranscriptionRecord>());
}

HistoryStore *HistoryListModel::store() const
{
    return m_store;
}

int HistoryListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant HistoryListModel::data(const QModelIndex &index, int role) const
{
    // Rejects indexes of other models and rows that are out of range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const TranscriptionRecord &shown = record(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return shown.text;
    case IdRole:
        return shown.id;
    default:
        return {};
    }
}

HistoryListModel::Source HistoryListModel::sourceOf(const QModelIndex &index)
{
    QModelIndex source = index;
    // Unwraps proxies one level at a time. For example, filter row 2 that maps to model row 7
    // gives {model, 7}.
    while (const auto *proxy = qobject_cast<const QAbstractProxyModel *>(source.model()))
        source = proxy->mapToSource(source);
    const auto *model = qobject_cast<const HistoryListModel *>(source.model());
    // The row is checked again because the index may be one that was kept from before rows were
    // removed.
    if (!model || !source.isValid() || source.row() >= model->m_rows.size())
        return {};
    return {model, source.row()};
}

const TranscriptionRecord *HistoryListModel::recordAt(const QModelIndex &index)
{
    const Source source = sourceOf(index);
    return source.model ? &source.model->record(source.row) : nullptr;
}

int HistoryListModel::measuredLines(int row, int width) const
{
    const Row &measured = m_rows.at(row);
    // A count holds only for the exact width it was measured at: 3 lines measured at 400 gives -1
    // when asked at 380.
    return measured.measuredWidth == width ? measured.measuredLines : -1;
}

// Const with mutable fields, so that a view holding the model as const can still fill the cache.
void HistoryListModel::setMeasuredLines(int row, int width, int lines) const
{
    const Row &measured = m_rows.at(row);
    measured.measuredWidth = width;
    measured.measuredLines = lines;
}

const QString &HistoryListModel::searchKey(int row, const QLocale &locale) const
{
    // A new locale clears every row's key, so each one is made again under that locale when next
    // asked for.
    if (locale != m_keyLocale) {
        for (const Row &each : m_rows)
            each.searchKey.clear();
        m_keyLocale = locale;
    }
    const Row &wanted = m_rows.at(row);
    // QString::clear leaves the string null, so null, not empty, marks a key that has not been
    // made yet.
    if (wanted.searchKey.isNull())
        wanted.searchKey = HistorySearch::searchKey(wanted.record.text, locale);
    return wanted.searchKey;
}

void HistoryListModel::reset(const QList<TranscriptionRecord> &records)
{
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(records.size());
    for (const TranscriptionRecord &record : records)
        m_rows.append(Row {record});
    // Every row starts with fresh caches.
    endResetModel();
}

void HistoryListModel::followStore()
{
    const QList<TranscriptionRecord> records = m_store ? m_store->records() : QList<TranscriptionRecord>();
    QHash<QUuid, qsizetype> wanted;
    wanted.reserve(records.size());
    for (qsizetype i = 0; i < records.size(); ++i)
        wanted.insert(records.at(i).id, i);
    // Rows are told apart by their id; a list that repeats one (a hand-edited history file) is
    // shown as it is, without following changes row by row.
    if (wanted.size() != records.size()) {
        reset(records);
        return;
    }
    // Removal comes first so that the order check sees only rows the store still holds.
    removeRowsNotIn(wanted);
    // Moving rows is not signalled row by row here; a reordering resets the model instead.
    if (!keptRowsAreInOrder(wanted)) {
        reset(records);
        return;
    }
    insertAndUpdateRows(records);
}

void HistoryListModel::removeRowsNotIn(const QHash<QUuid, qsizetype> &wanted)
{
    // From the end, one run of neighbouring rows at a time.
    qsizetype row = m_rows.size() - 1;
    while (row >= 0) {
        if (wanted.contains(m_rows.at(row).record.id)) {
            --row;
            continue;
        }
        qsizetype first = row;
        while (first > 0 && !wanted.contains(m_rows.at(first - 1).record.id))
            --first;
        beginRemoveRows(QModelIndex(), int(first), int(row));
        m_rows.remove(first, row - first + 1);
        endRemoveRows();
        row = first - 1;
    }
}

bool HistoryListModel::keptRowsAreInOrder(const QHash<QUuid, qsizetype> &wanted) const
{
    qsizetype previous = -1;
    for (const Row &row : m_rows) {
        const qsizetype position = wanted.value(row.record.id, -1);
        // Strict comparison: positions 0, 2, 5 pass, while 3 then 1 fails. An id missing from
        // `wanted` gives -1 and also fails.
        if (position <= previous)
            return false;
        previous = position;
    }
    return true;
}

void HistoryListModel::insertAndUpdateRows(const QList<TranscriptionRecord> &records)
{
    // The kept rows are the store's records in the store's order with gaps; each gap is a run
    // of new records.
    qsizetype position = 0;
    while (position < records.size()) {
        // Once every earlier gap is filled, a kept row sits at its record's position, so the same
        // position is compared.
        const bool kept = position < m_rows.size() && m_rows.at(position).record.id == records.at(position).id;
        if (kept) {
            Row &row = m_rows[position];
            if (!sameRecord(row.record, records.at(position))) {
                row = Row {records.at(position)};
                const QModelIndex changed = index(int(position));
                Q_EMIT dataChanged(changed, changed);
            }
            ++position;
            continue;
        }
        qsizetype end = position;
        // With no kept row left, every remaining record is inserted in one run.
        const bool hasNextKept = position < m_rows.size();
        while (end < records.size() && !(hasNextKept && records.at(end).id == m_rows.at(position).record.id))
            ++end;
        beginInsertRows(QModelIndex(), int(position), int(end - 1));
        QList<Row> inserted;
        inserted.reserve(end - position);
        for (qsizetype i = position; i < end; ++i)
            inserted.append(Row {records.at(i)});
        // Placeholder rows go in first and the rows built above are moved into them, all between
        // beginInsertRows and endInsertRows.
        m_rows.insert(position, inserted.size(), Row());
        std::move(inserted.begin(), inserted.end(), m_rows.begin() + position);
        endInsertRows();
        position = end;
    }
}
