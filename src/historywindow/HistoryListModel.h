#pragma once

#include "services/model/TranscriptionRecord.h"

#include <QAbstractListModel>
#include <QList>
#include <QLocale>
#include <QPointer>

class HistoryStore;

// The records of a history store as a list model, newest first. It follows every change of the
// store with the rows that changed: a dictation inserts one row at the top (and the limit removes
// the last), a deletion removes the deleted rows; only a reordering of the store's list resets it.
class HistoryListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        // The record's id (QUuid).
        IdRole = Qt::UserRole + 1,
    };

    explicit HistoryListModel(QObject *parent = nullptr);

    // Lists `store` (nothing without one) and follows its changes.
    void setStore(HistoryStore *store);
    HistoryStore *store() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    const TranscriptionRecord &record(int row) const { return m_rows.at(row).record; }
    // The model and row behind `index` of this model or of a proxy model over it; null when there
    // is none.
    struct Source
    {
        const HistoryListModel *model = nullptr;
        int row = -1;
    };
    static Source sourceOf(const QModelIndex &index);
    // The record behind `index` of this model or of a proxy model over it; null when there is none.
    static const TranscriptionRecord *recordAt(const QModelIndex &index);

    // How many lines the row's text takes at `width`, as a view last measured it; -1 when it was
    // not measured at that width. Dropped when the record changes.
    int measuredLines(int row, int width) const;
    void setMeasuredLines(int row, int width, int lines) const;

    // The search key of the record's text (HistorySearch::searchKey) under `locale`, made once.
    const QString &searchKey(int row, const QLocale &locale) const;

private:
    struct Row
    {
        explicit Row(TranscriptionRecord shown = {})
            : record(std::move(shown))
        { }

        TranscriptionRecord record;
        // Made on the first search; empty until then.
        mutable QString searchKey;
        mutable int measuredWidth = -1;
        mutable int measuredLines = 0;
    };

    void followStore();
    void reset(const QList<TranscriptionRecord> &records);
    void removeRowsNotIn(const QHash<QUuid, qsizetype> &wanted);
    bool keptRowsAreInOrder(const QHash<QUuid, qsizetype> &wanted) const;
    void insertAndUpdateRows(const QList<TranscriptionRecord> &records);

    QPointer<HistoryStore> m_store;
    QList<Row> m_rows;
    // The locale the search keys were made under.
    mutable QLocale m_keyLocale;
};
