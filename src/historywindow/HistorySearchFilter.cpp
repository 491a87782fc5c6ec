/*
 * Filters a HistoryListModel by search text. setSearchText turns the typed text into a key under
 * the locale current at the time of the call, and re-filters only when the key or the locale
 * changed. filterAcceptsRow asks the model for each row's key under that same locale.
 */
#include "HistorySearchFilter.h"

#include "HistoryListModel.h"
#include "HistorySearch.h"

HistorySearchFilter::HistorySearchFilter(HistoryListModel &records, QObject *parent)
    : QSortFilterProxyModel(parent)
    , m_records(records)
{
    setSourceModel(&records);
}

void HistorySearchFilter::setSearchText(const QString &text)
{
    const QLocale locale;
    const QString key = HistorySearch::searchKey(text, locale);
    m_searchText = text;
    if (key == m_searchKey && locale == m_locale)
        return;
    m_searchKey = key;
    m_locale = locale;
    invalidateRowsFilter();
}

bool HistorySearchFilter::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    return m_searchKey.isEmpty() || HistorySearch::matches(m_records.searchKey(sourceRow, m_locale), m_searchKey);
}
