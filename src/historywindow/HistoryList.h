#pragma once

#include "HistoryRowDelegate.h"
#include "services/model/TranscriptionRecord.h"

#include <QList>
#include <QListView>
#include <QSet>
#include <QUuid>

class HistoryListModel;
class HistorySearchFilter;
class HistoryStore;

// A history store's records as a list, newest first, filtered by a search: one drawn row per
// record (HistoryRowDelegate), so that only the rows on screen cost anything. Rows can be
// selected (several with Ctrl and Shift), their text copied with the row's copy button (or, for
// the row the keys are on, with Return, Enter or Ctrl+C), and the selected rows deleted with
// Delete, Backspace or the context menu; the list only asks for the deletion, its owner does it.
class HistoryList : public QListView
{
    Q_OBJECT
public:
    explicit HistoryList(HistoryRowStyle style, QWidget *parent = nullptr);
    ~HistoryList() override;

    // Lists `store` (nothing without one) and follows its changes.
    void setStore(HistoryStore *store);

    const QString &searchText() const;
    void setSearchText(const QString &text);

    // The rows shown under the search.
    int shownCount() const;
    QList<TranscriptionRecord> shownRecords() const;
    // The ids of the records shown at `offsets`; offsets out of range are passed over.
    QSet<QUuid> idsAtShownOffsets(const QList<qsizetype> &offsets) const;
    // The selected rows as offsets among the shown rows, in order.
    QList<qsizetype> selectedShownOffsets() const;

    HistoryListModel &records() const { return *m_records; }
    HistoryRowDelegate &rowDelegate() const { return *m_delegate; }
    // Where the parts of the shown row at `offset` are, in the viewport's coordinates.
    HistoryRowDelegate::RowLayout rowLayout(int offset) const;

    // Puts the whole text of `record` on the clipboard, replacing what was there.
    static void copyRecordText(const TranscriptionRecord &record);

Q_SIGNALS:
    // The user asked to delete the rows at these offsets among the shown ones.
    void deleteRequested(const QList<qsizetype> &shownOffsets);
    // The rows shown changed in number, by a change of the store or of the search.
    void shownCountChanged();

protected:
    bool viewportEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // The row whose copy button is at `position` (viewport coordinates), else an invalid index.
    QModelIndex copyButtonAt(const QPoint &position) const;
    void setHoveredCopyButton(const QModelIndex &index);

    HistoryListModel *m_records = nullptr;
    HistorySearchFilter *m_filter = nullptr;
    HistoryRowDelegate *m_delegate = nullptr;
    QPersistentModelIndex m_hoveredCopy;
    QPersistentModelIndex m_pressedCopy;
};
