#pragma once

#include "platform/core/Result.h"
#include "services/model/TranscriptionRecord.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

// The transcription history: the records, newest first, mirrored in "history.json" in the
// application's data folder. Every change is written at once (atomically, and on the disk
// before it replaces the old file); a failure is one log line, and a failed save is also
// announced by `saveFailed` so that the user learns of it. Nothing reaches the caller.
//
// `records` notifies when a whole-list assignment changes it (list equality of the records);
// the in-place changes (adding, deleting, clearing) always notify.
class HistoryStore : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<TranscriptionRecord> records READ records NOTIFY recordsChanged)

public:
    static constexpr qint64 maxRecords = 500;

    // Loads the history file before returning. Files that saves cut short by the end of a
    // process left beside it go first.
    explicit HistoryStore(QObject *parent = nullptr);
    ~HistoryStore() override;

    // Newest first.
    virtual const QList<TranscriptionRecord> &records() const;

    // Puts `record` first, keeps at most `maxRecords`, saves. A duration that is not a finite
    // number (which the file cannot hold) is stored as 0.
    virtual void addRecord(TranscriptionRecord record);
    // Removes the records at `offsets` into `records` (offsets out of range are skipped) and saves.
    virtual void deleteRecords(const QSet<qsizetype> &offsets);
    // Removes every record and saves an empty list.
    virtual void clearAll();
    // Writes the whole history, pretty-printed with sorted keys, to a private temporary file
    // and returns its path; nothing when encoding or writing fails. The caller removes the file.
    virtual std::optional<QString> exportJSON();

    // The history file's path; creates its folder when missing.
    static QString historyFileURL();
    // The time text in the export file's name, local time: "yyyy-MM-dd_HHmmss".
    static QString exportTimestamp();

Q_SIGNALS:
    void recordsChanged();
    // The file holds every record as they are now.
    void saved();
    // A change could not be written: the file keeps its previous content. `reason` says why.
    void saveFailed(const QString &reason);

protected:
    // Whole-list assignment: notifies unless the new list equals the current one.
    void setRecords(QList<TranscriptionRecord> value);

private:
    static void removeUnfinishedSaves();
    void loadHistory();
    void saveHistory();
    Status writeHistoryFile();
    // Renames an unreadable history file so that no save overwrites it; false when that failed.
    bool moveUnreadableFileAside();

    QList<TranscriptionRecord> m_records;
    // A history file that could not be read and is still in the way of the next save.
    bool m_unreadableFileInTheWay = false;
};
