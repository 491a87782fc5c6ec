// What becomes of a dictation when the application quits, and the recordings kept for a later
// launch because their words did not reach the history.

#include "app/AppState.h"

#include "platform/clock/Clock.h"
#include "platform/logging/Logger.h"
#include "services/audio/KeptRecordings.h"
#include "services/history/KeptRecordingHandOver.h"
#include "services/transcription/TranscriptionEngine.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>

#include <algorithm>

namespace {

QString describe(const KeptRecordings::KeptRecording &kept)
{
    if (!kept.stoppedAt.isValid())
        return QStringLiteral("A recording kept from an earlier session");
    return QStringLiteral("The recording stopped at %1")
        .arg(QLocale().toString(kept.stoppedAt.toLocalTime(), QLocale::ShortFormat));
}

} // namespace

void AppState::prepareForQuit()
{
    m_isQuitting = true;
    // A recording still running is abandoned: its file stays for the start-up sweep.
    cancelRecording();
    // Their words are in the history already.
    for (const QString &recording : std::exchange(m_shownRecordings, {}))
        QFile::remove(recording);
}

void AppState::abandonFinalPasses()
{
    for (auto pass = m_finalPasses.cbegin(); pass != m_finalPasses.cend(); ++pass) {
        if (leaveWordsForLater(pass.key(), pass.value().kept,
                QStringLiteral("the final transcription did not finish before the application quit")))
            QFile::remove(pass.key());
    }
    // Settled: a pass that still returns leaves them alone.
    m_finalPasses.clear();
}

QCoro::Task<> AppState::transcribeKeptRecordings()
{
    if (m_isTranscribingKeptRecordings)
        co_return;
    m_isTranscribingKeptRecordings = true;
    const QPointer<AppState> self(this);
    const QList<KeptRecordings::KeptRecording> keptRecordings = KeptRecordings::list();
    for (KeptRecordings::KeptRecording kept : keptRecordings) {
        const QString name = QFileInfo(kept.path).fileName();
        // A copy of this session's own dictation whose pass runs.
        if (isFinalPassRunningFor(kept))
            continue;
        if (!kept.recordId.isNull()) {
            const KeptRecordingHandOver::RecordState record = m_keptHandOver->stateOf(kept.recordId);
            // Its record waits in the history's memory for a save, which takes the copy away.
            if (record == KeptRecordingHandOver::RecordState::awaitingSave)
                continue;
            if (record == KeptRecordingHandOver::RecordState::saved) {
                // The process ended, or the removal failed, after the record had reached the file.
                Logger::log(
                    QStringLiteral("[AppState] The words of the kept recording %1 are in the history already; the copy "
                                   "goes")
                        .arg(name));
                KeptRecordings::remove(kept);
                continue;
            }
        }
        const std::shared_ptr<TranscriptionEngine> engine = m_transcriptionEngine;
        if (!engine || !engine->isReady())
            break;
        if (kept.recordId.isNull()) {
            // Kept by an earlier version, or its note was never written: the record's id goes into
            // the note before the words can reach the history.
            if (const Status named = KeptRecordings::giveRecordId(kept); !named)
                Logger::log(
                    QStringLiteral("[AppState] ⚠️ The kept recording %1 could not be given its record's id: %2")
                        .arg(name, named.error()));
        }
        const WhisperModelSize model = engine->loadedModelSize().value_or(storedModelSize());
        const Language language = kept.language.value_or(m_selectedLanguage);
        Logger::log(QStringLiteral("[AppState] Transcribing a recording kept from an earlier session: ") + name);
        const qint64 startedAt = Clock::current().monotonicMs();
        auto transcription = transcribe(engine, kept.path, language);
        const Result<QString> result = co_await transcription;
        if (!self)
            co_return;
        const double durationSeconds = double(Clock::current().monotonicMs() - startedAt) / 1000.0;
        if (!result) {
            Logger::log(QStringLiteral("[AppState] The kept recording could not be transcribed: ") + result.error());
            // A pass cut short (a quit, a model switch) is no reason to give the words up: later
            // launches try again, counting one failure a launch, before a recording that cannot
            // be read is given up. The next recording gets its turn either way.
            const bool counted = m_keptRecordingFailuresCounted.contains(kept.path);
            if (counted || kept.failedAttempts + 1 < KeptRecordings::maxFailedAttempts) {
                if (!counted && KeptRecordings::recordFailedAttempt(kept))
                    m_keptRecordingFailuresCounted.insert(kept.path);
                continue;
            }
            KeptRecordings::remove(kept);
            tell(QStringLiteral("%1 could not be transcribed after %2 attempts and was given up: %3")
                     .arg(describe(kept))
                     .arg(KeptRecordings::maxFailedAttempts)
                     .arg(result.error()));
            continue;
        }
        if (result.value().isEmpty()) {
            KeptRecordings::remove(kept);
            continue;
        }
        const QDateTime createdAt = kept.stoppedAt.isValid() ? kept.stoppedAt.toLocalTime() : Clock::current().now();
        const TranscriptionRecord record {
            kept.recordId, result.value(), language, createdAt, durationSeconds, modelDisplayName(model)};
        if (const Status saved = addToHistory(record, kept); !saved) {
            // The record waits in memory; the copy stays for a save or a launch that can write it.
            Logger::log(QStringLiteral("[AppState] The words of the kept recording %1 are not in the history "
                                       "file (%2); the copy stays until they are")
                            .arg(name, saved.error()));
        }
    }
    m_isTranscribingKeptRecordings = false;
}

void AppState::announceKeptRecordingsWaitingForAModel()
{
    if (m_transcriptionEngine && m_transcriptionEngine->isReady())
        return;
    const QList<KeptRecordings::KeptRecording> kept = KeptRecordings::list();
    // Copies whose words are in the history already only wait to be removed.
    const auto waiting = std::count_if(kept.cbegin(), kept.cend(), [this](const KeptRecordings::KeptRecording &copy) {
        return m_keptHandOver->stateOf(copy.recordId) == KeptRecordingHandOver::RecordState::absent;
    });
    if (waiting == 0)
        return;
    tell(waiting == 1 ? QStringLiteral("A recording from an earlier session waits for a model: its words reach the "
                                       "history once a model is ready.")
                      : QStringLiteral("%1 recordings from an earlier session wait for a model: their words reach "
                                       "the history once a model is ready.")
                            .arg(waiting));
}
