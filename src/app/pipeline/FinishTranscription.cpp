// Finishing a stopped recording: the final transcription, its insertion into the target
// application, the history record and the result display.

#include "app/AppState.h"

#include "overlay/HUDWindowController.h"
#include "platform/clock/Clock.h"
#include "platform/logging/Logger.h"
#include "services/audio/KeptRecordings.h"
#include "services/history/HistoryStore.h"
#include "services/insertion/TextInjector.h"
#include "services/transcription/TranscriptionEngine.h"

#include <QFile>
#include <QPointer>

#include <exception>

using namespace std::chrono_literals;

namespace {

constexpr Clock::Duration resultDisplayTime = 3s;

const QString engineMissingText = QStringLiteral("Transcription engine not available.");
const QString noSpeechText = QStringLiteral("No speech was heard. Nothing was typed.");

QString stoppedText(const QString &reason)
{
    return QStringLiteral("Recording stopped: ") + reason;
}

} // namespace

void AppState::addToHistory(
    const QString &text, Language language, const QDateTime &createdAt, double durationSeconds, WhisperModelSize model)
{
    const TranscriptionRecord record
        = TranscriptionRecord::make(text, language, createdAt, durationSeconds, modelDisplayName(model));
    if (m_historyStore) {
        m_historyStore->addRecord(record);
        setTranscriptions(m_historyStore->records());
    } else {
        setTranscriptions({});
    }
}

QCoro::Task<Result<QString>> AppState::transcribe(
    std::shared_ptr<TranscriptionEngine> engine, QString path, Language language)
{
    try {
        auto transcription = engine->transcribeFile(path, language);
        Result<QString> result = co_await transcription;
        co_return result;
    } catch (const std::exception &error) {
        co_return Result<QString>::failure(QString::fromUtf8(error.what()));
    }
}

QCoro::Task<> AppState::finishTranscription(QString recordingPath, std::optional<QString> interruption)
{
    const QPointer<AppState> self(this);
    const quint64 dictation = m_dictation;
    // Every end clears the target and hides the overlay, unless a newer dictation has taken
    // them over in the meantime; the recording's file goes in any case.
    const auto endDictation = [&] {
        if (self && isCurrentDictation(dictation) && !m_isRecording) {
            setRecordingTargetApp(std::nullopt);
            if (m_hudController)
                m_hudController->hideHUD();
        }
        QFile::remove(recordingPath);
    };

    const Language language = m_selectedLanguage;
    m_finalPasses.insert(recordingPath, language);
    // The pass has ended, its words are where they belong (or there are none): a copy kept at a
    // quit is no longer needed.
    const auto endFinalPass = [&] {
        m_finalPasses.remove(recordingPath);
        KeptRecordings::release(recordingPath);
        emit finalPassEnded();
    };

    setIsTranscribing(true);
    setIsDoneShowingResult(false);
    const qint64 startedAt = Clock::current().monotonicMs();

    Result<QString> result = Result<QString>::failure(engineMissingText);
    // The record names the model that transcribes, which is not the stored choice after a
    // switch that failed or was cancelled.
    std::optional<WhisperModelSize> transcribingModel;
    if (const std::shared_ptr<TranscriptionEngine> engine = m_transcriptionEngine) {
        transcribingModel = engine->loadedModelSize();
        auto transcription = transcribe(engine, recordingPath, language);
        result = co_await transcription;
    }
    if (!self) {
        // The state is gone with the application; its copy, if it was kept, waits.
        QFile::remove(recordingPath);
        co_return;
    }
    const double durationSeconds = double(Clock::current().monotonicMs() - startedAt) / 1000.0;
    const WhisperModelSize model = transcribingModel.value_or(storedModelSize());
    setIsTranscribing(false);

    if (m_isQuitting) {
        // The process is ending: the words go into the history, nothing is typed or shown. A
        // failed pass keeps its copy for the next launch to try again.
        if (result) {
            if (!result.value().isEmpty())
                addToHistory(result.value(), language, Clock::current().now(), durationSeconds, model);
            endFinalPass();
        } else {
            Logger::log(QStringLiteral("[AppState] The final transcription failed while quitting: ") + result.error());
            m_finalPasses.remove(recordingPath);
            emit finalPassEnded();
        }
        QFile::remove(recordingPath);
        co_return;
    }

    if (!result) {
        endFinalPass();
        setIsDoneShowingResult(false);
        endDictation();
        setLastError(QStringLiteral("Transcription failed: ") + result.error());
        setShowError(true);
        co_return;
    }

    const QString text = result.value();
    if (text.isEmpty()) {
        endFinalPass();
        endDictation();
        // Silence or a muted microphone: nothing is typed or kept, and the user learns why.
        setLastError(interruption ? stoppedText(*interruption) : noSpeechText);
        setShowError(true);
        co_return;
    }
    if (interruption) {
        // The words said before the recording broke off are kept in the history, not typed as
        // if the dictation were complete.
        addToHistory(text, language, Clock::current().now(), durationSeconds, model);
        endFinalPass();
        endDictation();
        setLastError(stoppedText(*interruption) + QStringLiteral(" What you said until then is in the history."));
        setShowError(true);
        co_return;
    }

    setLastTranscribedText(text);
    setLiveTranscriptionStableText(text);
    setIsDoneShowingResult(true);
    if (m_hudController)
        m_hudController->refreshContent();
    if (m_textInjector)
        m_textInjector->insertText(text, m_textInjectionMethod);

    addToHistory(text, language, Clock::current().now(), durationSeconds, model);
    endFinalPass();

    m_shownRecordings.append(recordingPath);
    co_await Clock::current().sleep(resultDisplayTime);
    if (!self) {
        QFile::remove(recordingPath);
        co_return;
    }
    m_shownRecordings.removeOne(recordingPath);
    if (isCurrentDictation(dictation) && !m_isRecording)
        setIsDoneShowingResult(false);
    endDictation();
}
