#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class AppState;
class HistoryStore;
class QWidget;
class SaveLocationDialog;

// Exports a history store as JSON to a place the user picks: the store writes a temporary file,
// a save dialog asks where it goes, the file is copied there in one step, and the temporary file
// is removed in every case — at the latest when this object goes, for a dialog that never answers.
// A copy that fails is logged and reported as the application's error, so that the user hears
// of it.
class HistoryExport
{
public:
    // `logTag` starts every log line, e.g. "[HistoryView]".
    HistoryExport(QString logTag, AppState &appState);
    ~HistoryExport();

    HistoryExport(const HistoryExport &) = delete;
    HistoryExport &operator=(const HistoryExport &) = delete;

    // Writes the export of `store` and asks through `dialog`, over `parent`, where to keep it.
    // Without a dialog the temporary file is removed at once. `parent` must not outlive this
    // object while the dialog is open.
    void start(HistoryStore &store, SaveLocationDialog *dialog, QWidget *parent);

private:
    void finish(const QString &temporaryFile, const std::optional<QString> &chosenPath);
    void copyExportFile(const QString &from, const QString &to) const;

    QString m_logTag;
    AppState &m_appState;
    // Temporary export files whose dialog is still open.
    QStringList m_pendingExports;
};
