#pragma once

#include "historywindow/HistoryExport.h"
#include "services/model/TranscriptionRecord.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class AppState;
class HistoryList;
class HistoryStore;
class QLabel;
class QLineEdit;
class QMessageBox;
class QPushButton;
class QStackedWidget;
class SaveLocationDialog;

// The History page: the history store's records newest first with a search over their texts,
// copy and delete per record, export as JSON to a place the user picks, and clearing after a
// confirmation. It follows every change of the store while it is shown.
class HistorySettingsTab : public QWidget
{
    Q_OBJECT
public:
    using SaveDialogFactory = std::function<std::unique_ptr<SaveLocationDialog>()>;

    // `saveDialog` makes the dialog that asks where an export goes.
    HistorySettingsTab(AppState &appState, SaveDialogFactory saveDialog, QWidget *parent = nullptr);
    ~HistorySettingsTab() override;

    const QString &searchText() const { return m_searchText; }
    // The store's records whose text contains the search, case-insensitively, in store order.
    QList<TranscriptionRecord> filteredRecords() const;
    bool showClearAlert() const { return !m_clearAlert.isNull(); }

    // Deletes the records shown at `offsets` (positions in filteredRecords).
    void deleteHistoryRows(const QList<qsizetype> &offsets);
    // Asks whether to clear everything.
    void presentClearAlert();
    void confirmClearHistory();
    // Writes the export and asks where to keep it.
    void exportHistory();

private:
    HistoryStore *store() const;
    void applySearch();
    void showSearchResult();

    QWidget *makeSearchField();
    QWidget *makeEmptyState();
    QWidget *makeActionBar();

    AppState &m_appState;
    SaveDialogFactory m_saveDialogFactory;
    std::unique_ptr<SaveLocationDialog> m_saveDialog;
    QString m_searchText;

    QLineEdit *m_searchField = nullptr;
    QStackedWidget *m_content = nullptr;
    HistoryList *m_list = nullptr;
    QLabel *m_emptyText = nullptr;
    QPointer<QMessageBox> m_clearAlert;
    // Removes the temporary file of an export whose dialog is still open when the page goes.
    HistoryExport m_export;
};
