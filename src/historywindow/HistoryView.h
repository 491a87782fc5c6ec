#pragma once

#include "HistoryExport.h"
#include "services/model/TranscriptionRecord.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class AppState;
class HistoryStore;
class HistoryList;
class QLabel;
class QLineEdit;
class QMessageBox;
class QPushButton;
class QStackedWidget;
class QToolButton;
class SaveLocationDialog;

// The history window: the transcription history newest first, a search over the texts,
// copying, deleting, exporting as JSON and clearing after a confirmation. It lists the
// history store of `appState` and follows every change of it at once. A top-level window of
// fixed size that stays above ordinary windows.
class HistoryView : public QWidget
{
    Q_OBJECT
public:
    explicit HistoryView(AppState &appState, QWidget *parent = nullptr);
    ~HistoryView() override;

    // The dialog that asks where an export goes; the desktop's save dialog unless replaced.
    void setSaveLocationDialog(std::unique_ptr<SaveLocationDialog> dialog);

    const QString &searchText() const { return m_searchText; }
    // The records the list shows: those whose text contains the search, case-insensitively,
    // in the store's order.
    QList<TranscriptionRecord> filteredRecords() const;
    // Whether the clear confirmation is up.
    bool showClearAlert() const;

    // Deletes the records shown at `shownOffsets` of the list (offsets into filteredRecords).
    void deleteHistoryRows(const QList<qsizetype> &shownOffsets);
    // Deletes every record, also those the search hides.
    void confirmClearHistory();
    // Exports the history and asks where to keep the file.
    void exportHistory();

private:
    HistoryStore *store() const;
    void observeStore();
    void showCount();
    void applySearch();
    void showSearchResult();
    void presentClearAlert();

    QWidget *makeHeader();
    QWidget *makeSearchBar();
    QWidget *makeEmptyState();
    QWidget *makeBottomBar();

    AppState &m_appState;
    QPointer<HistoryStore> m_observedStore;
    QString m_searchText;

    QLabel *m_countLabel = nullptr;
    QLineEdit *m_searchField = nullptr;
    QToolButton *m_clearSearchButton = nullptr;
    QStackedWidget *m_content = nullptr;
    HistoryList *m_list = nullptr;
    QLabel *m_emptyTitle = nullptr;
    QLabel *m_emptyMessage = nullptr;
    QPushButton *m_exportButton = nullptr;
    QPushButton *m_clearAllButton = nullptr;
    QPointer<QMessageBox> m_clearAlert;

    std::unique_ptr<SaveLocationDialog> m_saveDialog;
    // Removes the temporary file of an export whose dialog is still open when the window goes.
    HistoryExport m_export;
};
