#pragma once

#include <QLocale>
#include <QSortFilterProxyModel>

class HistoryListModel;

// The rows of a history list model whose text matches the search (HistorySearch), in the
// model's order.
class HistorySearchFilter : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit HistorySearchFilter(HistoryListModel &records, QObject *parent = nullptr);

    const QString &searchText() const { return m_searchText; }
    // Filters by `text`, as typed; the locale is the user's at the time of the call.
    void setSearchText(const QString &text);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    HistoryListModel &m_records;
    QString m_searchText;
    QString m_searchKey;
    QLocale m_locale;
};
