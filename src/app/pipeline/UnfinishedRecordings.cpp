// What becomes of a dictation when the application quits, and the recordings that an earlier
// quit kept from their final transcription.

#include "app/AppState.h"

#include "platform/clock/Clock.h"
#include "platform/logging/Logger.h"
#include "services/audio/KeptRecordings.h"
#include "services/transcription/TranscriptionEngine.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>

void AppState::prepareForQuit()
{
    m_isQuitting = true;
    // A recording still running is abandoned: its file stays for the start-up sweep.
    cancelRecording();
    const QDateTime now = Clock::current().now();
    for (auto pass = m_finalPasses.cbegin(); pass != m_finalPasses.cend(); ++pass) {
        if (const Status kept = KeptRecordings::keep(pass.key(), pass.value(), now); !kept)
            Logger::log(QStringLiteral("[AppState] The recording %1 could not be kept for the next launch: %2")
                            .arg(QFileInfo(pass.key()).fileName(), kept.error()));
    }
    // Their words are in the history already.
    for (const QString &recording : std::exchange(m_shownRecordings, {}))
        QFile::remove(recording);
}

void AppState::abandonFinalPasses()
{
    for (auto pass = m_finalPasses.cbegin(); pass != m_finalPasses.cend(); ++pass)
        QFile::remove(pass.key());
}

QCoro::Task<> AppState::transcribeKeptRecordings()
{
    if (m_isTranscribingKeptRecordings)
        co_return;
    m_isTranscribingKeptRecordings = true;
    const QPointer<AppState> self(this);
    const QList<KeptRecordings::KeptRecording> keptRecordings = KeptRecordings::list();
    for (const KeptRecordings::KeptRecording &kept : keptRecordings) {
        const std::shared_ptr<TranscriptionEngine> engine = m_transcriptionEngine;
        if (!engine || !engine->isReady())
            break;
        const WhisperModelSize model = engine->loadedModelSize().value_or(storedModelSize());
        const Language language = kept.language.value_or(m_selectedLanguage);
        Logger::log(QStringLiteral("[AppState] Transcribing the recording kept at the last quit: ")
            + QFileInfo(kept.path).fileName());
        const qint64 startedAt = Clock::current().monotonicMs();
        auto transcription = transcribe(engine, kept.path, language);
        const Result<QString> result = co_await transcription;
        if (!self)
            co_return;
        const double durationSeconds = double(Clock::current().monotonicMs() - startedAt) / 1000.0;
        if (!result) {
            Logger::log(QStringLiteral("[AppState] The kept recording could not be transcribed: ") + result.error());
            // A pass cut short (a quit, a model switch) is no reason to give the words up: a later
            // launch tries again, a few times, before a recording that cannot be read is dropped.
            if (kept.failedAttempts + 1 < KeptRecordings::maxFailedAttempts
                && KeptRecordings::recordFailedAttempt(kept))
                break;
        } else if (!result.value().isEmpty()) {
            addToHistory(result.value(), language,
                kept.stoppedAt.isValid() ? kept.stoppedAt.toLocalTime() : Clock::current().now(), durationSeconds,
                model);
        }
        KeptRecordings::remove(kept);
    }
    m_isTranscribingKeptRecordings = false;
}

void AppState::announceKeptRecordingsWaitingForAModel() { }
