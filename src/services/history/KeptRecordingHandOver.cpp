#include "KeptRecordingHandOver.h"

#include "HistoryStore.h"

#include <algorithm>
#include <utility>

KeptRecordingHandOver::KeptRecordingHandOver(QObject *parent)
    : QObject(parent)
{ }

KeptRecordingHandOver::~KeptRecordingHandOver() = default;

void KeptRecordingHandOver::setHistoryStore(std::shared_ptr<HistoryStore> store)
{
    if (m_store)
        disconnect(m_store.get(), nullptr, this, nullptr);
    m_store = std::move(store);
    if (!m_store)
        return;
    // Read from the file when the store was made.
    noteSavedRecords();
    connect(m_store.get(), &HistoryStore::saved, this, [this] {
        noteSavedRecords();
        // The file holds every record as it is now, also those whose save failed before (or
        // they were deleted meanwhile, and their words are not wanted): their copies go.
        for (const KeptRecordings::KeptRecording &copy : std::exchange(m_awaitingSave, {}))
            KeptRecordings::remove(copy);
    });
}

Status KeptRecordingHandOver::store(
    const TranscriptionRecord &record, const std::optional<KeptRecordings::KeptRecording> &copy)
{
    if (!m_store)
        return Status::failure(QStringLiteral("There is no history."));
    std::optional<QString> saveFailure;
    const QMetaObject::Connection watch = connect(m_store.get(), &HistoryStore::saveFailed, this,
        [&saveFailure](const QString &reason) { saveFailure = reason; });
    m_store->addRecord(record);
    disconnect(watch);
    if (saveFailure) {
        if (copy)
            m_awaitingSave.insert(record.id, *copy);
        return Status::failure(*saveFailure);
    }
    if (copy)
        KeptRecordings::remove(*copy);
    return Status::success();
}

KeptRecordingHandOver::RecordState KeptRecordingHandOver::stateOf(const QUuid &id) const
{
    if (m_awaitingSave.contains(id))
        return RecordState::awaitingSave;
    if (m_saved.contains(id))
        return RecordState::saved;
    if (!m_store)
        return RecordState::absent;
    // A record of the history's memory whose copy does not wait was read from the file or saved.
    const QList<TranscriptionRecord> &records = m_store->records();
    const bool inMemory = std::any_of(
        records.cbegin(), records.cend(), [&id](const TranscriptionRecord &record) { return record.id == id; });
    return inMemory ? RecordState::saved : RecordState::absent;
}

void KeptRecordingHandOver::noteSavedRecords()
{
    for (const TranscriptionRecord &record : m_store->records())
        m_saved.insert(record.id);
}
