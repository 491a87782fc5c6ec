// Finishing a stopped recording: the final transcription, its insertion into the target
// application, the history record and the result display.

#include "app/AppState.h"

#include "overlay/HUDWindowController.h"
#include "platform/clock/Clock.h"
#include "platform/logging/Logger.h"
#include "services/audio/KeptRecordings.h"
#include "services/history/HistoryStore.h"
#include "services/history/KeptRecordingHandOver.h"
#include "services/insertion/TextInjector.h"
#include "services/transcription/TranscriptionEngine.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QScopedValueRollback>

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

Status AppState::addToHistory(
    const TranscriptionRecord &record, const std::optional<KeptRecordings::KeptRecording> &copy)
{
    const Status saved = m_keptHandOver->store(record, copy);
    setTranscriptions(m_historyStore ? m_historyStore->records() : QList<TranscriptionRecord>());
    return saved;
}

bool AppState::isFinalPassRunningFor(const KeptRecordings::KeptRecording &kept) const
{
    const QString name = QFileInfo(kept.path).fileName();
    for (auto pass = m_finalPasses.cbegin(); pass != m_finalPasses.cend(); ++pass) {
        // By the name too: a copy whose note could not be written names no record.
        if (pass.value().recordId == kept.recordId || QFileInfo(pass.key()).fileName() == name)
            return true;
    }
    return false;
}

bool AppState::keepForTheNextLaunch(
    const QString &path, Language language, const QDateTime &stoppedAt, const QUuid &recordId)
{
    if (const Status kept = KeptRecordings::keep(path, language, stoppedAt, recordId); !kept) {
        Logger::log(QStringLiteral("[AppState] No copy of the recording %1 could be kept: %2").arg(path, kept.error()));
        return false;
    }
    return true;
}

bool AppState::leaveWordsForLater(const QString &path, bool kept, const QString &reason)
{
    if (kept) {
        Logger::log(QStringLiteral("[AppState] The words of %1 are not in the history (%2); the next launch adds "
                                   "them from the recording's kept copy")
                        .arg(QFileInfo(path).fileName(), reason));
        return true;
    }
    tell(QStringLiteral(
        "The words of a dictation could not be saved: %1. Its recording is at %2; copy it elsewhere to keep it.")
             .arg(reason, path));
    return false;
}

void AppState::tell(const QString &message)
{
    Logger::log(QStringLiteral("[AppState] ⚠️ ") + message);
    emit noticeRequested(message);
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
    const Language language = m_selectedLanguage;
    // The record that the words become; its id is in the copy's note, so that the next launch
    // knows the copy's words once the record is in the history file.
    const QUuid recordId = QUuid::createUuid();
    // The copy is made before the pass starts: however the process ends from here on (a quit, the
    // X server going away, a kill, a power cut), the next launch finds the recording.
    const bool kept = keepForTheNextLaunch(recordingPath, language, Clock::current().now(), recordId);
    m_finalPasses.insert(recordingPath, FinalPass {language, kept, recordId});

    // A recording goes only once its words are stored, or kept in its copy, or there are none.
    bool recordingMayGo = true;
    // Every end clears the target and hides the overlay, unless a newer dictation has taken
    // them over in the meantime.
    const auto endDictation = [&] {
        if (self && isCurrentDictation(dictation) && !m_isRecording) {
            setRecordingTargetApp(std::nullopt);
            if (m_hudController)
                m_hudController->hideHUD();
        }
        if (recordingMayGo)
            QFile::remove(recordingPath);
    };
    // The pass has ended. With no words to store the copy goes; words that could not be stored
    // (`unstored` says why) wait in it for the next launch.
    const auto closeFinalPass = [&](const std::optional<QString> &unstored) {
        m_finalPasses.remove(recordingPath);
        if (unstored)
            recordingMayGo = leaveWordsForLater(recordingPath, kept, *unstored);
        emit finalPassEnded();
    };
    const auto endFinalPass = [&](std::optional<QString> unstored = std::nullopt) {
        if (!unstored && kept)
            KeptRecordings::remove(KeptRecordings::copyOf(recordingPath));
        closeFinalPass(unstored);
    };
    // The history keeps the words, and the copy goes once the history file holds them: when the
    // file cannot take them, the copy waits for a later save or the next launch.
    const auto store = [&](const QString &text, double durationSeconds, WhisperModelSize model) {
        const TranscriptionRecord record {
            recordId, text, language, Clock::current().now(), durationSeconds, modelDisplayName(model)};
        Status saved = Status::success();
        {
            // Words without a copy have their own notice for a failed save, one that says where
            // the recording is.
            const QScopedValueRollback toldByDictation(m_unsavedWordsToldByDictation, !kept);
            saved = addToHistory(record, kept ? std::optional(KeptRecordings::copyOf(recordingPath)) : std::nullopt);
        }
        closeFinalPass(saved ? std::nullopt : std::optional<QString>(saved.error()));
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
        // The state is gone with the application; a kept copy waits for the next launch.
        if (kept)
            QFile::remove(recordingPath);
        co_return;
    }
    if (!m_finalPasses.contains(recordingPath)) {
        // A quit gave up waiting for it and has settled its recording.
        co_return;
    }
    const double durationSeconds = double(Clock::current().monotonicMs() - startedAt) / 1000.0;
    const WhisperModelSize model = transcribingModel.value_or(storedModelSize());
    setIsTranscribing(false);

    if (m_isQuitting) {
        // The process is ending: the words go into the history, nothing is typed or shown. A
        // failed pass leaves the words to the kept copy.
        if (!result) {
            Logger::log(QStringLiteral("[AppState] The final transcription failed while quitting: ") + result.error());
            endFinalPass(result.error());
        } else if (result.value().isEmpty()) {
            endFinalPass();
        } else {
            store(result.value(), durationSeconds, model);
        }
        if (recordingMayGo)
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
        store(text, durationSeconds, model);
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

    store(text, durationSeconds, model);

    if (recordingMayGo)
        m_shownRecordings.append(recordingPath);
    co_await Clock::current().sleep(resultDisplayTime);
    if (!self) {
        if (recordingMayGo)
            QFile::remove(recordingPath);
        co_return;
    }
    m_shownRecordings.removeOne(recordingPath);
    if (isCurrentDictation(dictation) && !m_isRecording)
        setIsDoneShowingResult(false);
    endDictation();
}
