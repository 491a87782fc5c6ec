#pragma once

#include "platform/core/Result.h"
#include "services/audio/KeptRecordings.h"
#include "services/model/TranscriptionRecord.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QUuid>

#include <memory>
#include <optional>

class HistoryStore;

// Hands the words of kept recordings (see KeptRecordings) over to the history, and lets each
// copy go once the history file holds its record: at once when the save that adds the record
// succeeds, otherwise with the next save that succeeds, whatever that saves (a new record, a
// deletion, a clear). A record carries the id that its copy's note names, so a process that ends
// between the save and the removal leaves a copy whose record the next launch finds. Every road
// that stores a kept recording's words goes through here: a dictation, a dictation that ends
// while the application quits, and the transcription of copies kept by an earlier session.
class KeptRecordingHandOver : public QObject
{
    Q_OBJECT
public:
    enum class RecordState {
        // Not in the history.
        absent,
        // In the history's memory, not in its file yet: its copy waits for a save.
        awaitingSave,
        // In the history file.
        saved,
    };

    explicit KeptRecordingHandOver(QObject *parent = nullptr);
    ~KeptRecordingHandOver() override;

    // The history that records are added to; copies that wait go with its next successful save.
    void setHistoryStore(std::shared_ptr<HistoryStore> store);

    // Adds `record` to the history. `copy` holds its words (none: no copy was kept); it goes once
    // the history file holds the record. Fails with the reason when the file could not take the
    // record: it is in the history's memory then, and the copy waits for the next save. Without a
    // history nothing is stored and the copy stays.
    Status store(const TranscriptionRecord &record, const std::optional<KeptRecordings::KeptRecording> &copy);

    // Where the record with `id` stands. A record that the history file held at some time in this
    // session counts as saved even when it has been deleted since: the user does not want its
    // words back.
    RecordState stateOf(const QUuid &id) const;

private:
    // The history file holds the records of the history's memory now.
    void noteSavedRecords();

    std::shared_ptr<HistoryStore> m_store;
    // The copies whose records the history file does not hold yet, by record id.
    QHash<QUuid, KeptRecordings::KeptRecording> m_awaitingSave;
    // The records that the history file has held in this session: those read at launch and those
    // saved since.
    QSet<QUuid> m_saved;
};
