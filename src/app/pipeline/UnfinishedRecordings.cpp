// What becomes of a dictation when the application quits, and the recordings kept for a later
// launch because their words did not reach the history.

#include "app/AppState.h"

#include "platform/clock/Clock.h"
#include "platform/logging/Logger.h"
#include "services/audio/KeptRecordings.h"
#include "services/transcription/TranscriptionEngine.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>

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
    for (const KeptRecordings::KeptRecording &kept : keptRecordings) {
        // A copy of this session's own dictations: its pass runs, or its record waits in memory
        // for the history file.
        if (m_finalPasses.contains(kept.original) || m_keptUntilSaved.contains(kept.original))
            continue;
        const std::shared_ptr<TranscriptionEngine> engine = m_transcriptionEngine;
        if (!engine || !engine->isReady())
            break;
        const WhisperModelSize model = engine->loadedModelSize().value_or(storedModelSize());
        const Language language = kept.language.value_or(m_selectedLanguage);
        Logger::log(QStringLiteral("[AppState] Transcribing a recording kept from an earlier session: ")
            + QFileInfo(kept.path).fileName());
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
        if (!result.value().isEmpty()) {
            const QDateTime createdAt
                = kept.stoppedAt.isValid() ? kept.stoppedAt.toLocalTime() : Clock::current().now();
            if (const Status saved = addToHistory(result.value(), language, createdAt, durationSeconds, model);
                !saved) {
                // The record waits in memory; the copy stays for a launch that can write it.
                Logger::log(QStringLiteral("[AppState] The words of the kept recording %1 are not in the history "
                                           "file (%2); it is kept for the next launch")
                                .arg(QFileInfo(kept.path).fileName(), saved.error()));
                continue;
            }
        }
        KeptRecordings::remove(kept);
    }
    m_isTranscribingKeptRecordings = false;
}

void AppState::announceKeptRecordingsWaitingForAModel()
{
    if (m_transcriptionEngine && m_transcriptionEngine->isReady())
        return;
    const qsizetype waiting = KeptRecordings::list().size();
    if (waiting == 0)
        return;
    tell(waiting == 1 ? QStringLiteral("A recording from an earlier session waits for a model: its words reach the "
                                       "history once a model is ready.")
                      : QStringLiteral("%1 recordings from an earlier session wait for a model: their words reach "
                                       "the history once a model is ready.")
                            .arg(waiting));
}
