// The recording operations of AppState: start, stop, cancel, reset and the level history.

#include "app/AppState.h"

#include "MicrophoneGain.h"

#include "overlay/HUDWindowController.h"
#include "services/audio/AudioRecorder.h"
#include "services/insertion/TextInjector.h"
#include "services/transcription/TranscriptionEngine.h"

#include <QFile>

namespace {

const QString modelNotReadyText = QStringLiteral("Model is not ready. Please download a model in Settings first.");

} // namespace

void AppState::startRecording()
{
    // While quitting waits for a final pass, the shortcuts still arrive: nothing new starts.
    if (m_isRecording || m_isTranscribing || m_isQuitting)
        return;
    if (!m_transcriptionEngine || !m_transcriptionEngine->isReady()) {
        setLastError(modelNotReadyText);
        setShowError(true);
        return;
    }

    if (m_textInjector) {
        m_textInjector->rememberTargetApp();
        setRecordingTargetApp(m_textInjector->previousApp());
    } else {
        setRecordingTargetApp(std::nullopt);
    }
    setIsRecording(true);
    setLastError(std::nullopt);
    setLiveTranscriptionStableText(QString());
    setLiveTranscriptionNewText(QString());
    setAmplitudeHistory(QList<float>(amplitudeHistoryLength, 0.0f));

    if (const Status started = startCapture(); !started) {
        setIsRecording(false);
        setLastError(QStringLiteral("Failed to start recording: ") + started.error());
        setShowError(true);
        return;
    }
    // A new dictation runs: the tasks of an earlier one (a result still on show) leave it and
    // the overlay alone from here on. Until here, the earlier one still ends its display itself.
    ++m_dictation;
    setIsDoneShowingResult(false);
    if (m_hudController)
        m_hudController->showHUD();
    startLiveTranscription();
}

void AppState::cancelLiveTranscription()
{
    if (m_liveTranscriptionTask)
        m_liveTranscriptionTask->cancel();
    setLiveTranscriptionTask(std::nullopt);
}

void AppState::stopRecording()
{
    if (!m_isRecording)
        return;
    setIsRecording(false);
    cancelLiveTranscription();

    const std::optional<QString> recording = m_audioRecorder ? m_audioRecorder->stopRecording() : std::nullopt;
    if (recording) {
        // Runs at once up to its first wait, so `isTranscribing` is set before this returns.
        TaskHandle::start([this, path = *recording](CancellationToken) { return finishTranscription(path); });
        return;
    }
    setLastError(QStringLiteral("Failed to save recording."));
    setShowError(true);
    if (m_hudController)
        m_hudController->hideHUD();
}

void AppState::cancelRecording()
{
    if (!m_isRecording)
        return;
    setIsRecording(false);
    cancelLiveTranscription();
    // The file stays until the sweep at a later launch.
    if (m_audioRecorder)
        m_audioRecorder->stopRecording();
    setIsTranscribing(false);
    setIsDoneShowingResult(false);
    setLiveTranscriptionStableText(QString());
    setLiveTranscriptionNewText(QString());
    setLastError(std::nullopt);
    setRecordingTargetApp(std::nullopt);
    if (m_hudController)
        m_hudController->hideHUD();
}

void AppState::resetRecording()
{
    if (!m_isRecording)
        return;
    cancelLiveTranscription();
    // The old file stays until the sweep at a later launch.
    if (m_audioRecorder)
        m_audioRecorder->stopRecording();
    setLiveTranscriptionStableText(QString());
    setLiveTranscriptionNewText(QString());
    setAmplitudeHistory(QList<float>(amplitudeHistoryLength, 0.0f));

    if (const Status started = startCapture(); !started) {
        // Still recording, without capture or live preview: stop then finds no file.
        setLastError(QStringLiteral("Failed to reset recording: ") + started.error());
        setShowError(true);
        return;
    }
    startLiveTranscription();
}

Status AppState::startCapture()
{
    if (!m_audioRecorder)
        return Status::success();
    const quint64 capture = ++m_capture;
    return m_audioRecorder->startRecording([this](float level) { handleAudioLevel(level); }, microphoneGain(),
        [this, capture](const QString &reason, bool delivering) {
            // Queued on this object, so it is dropped when AppState is gone.
            QMetaObject::invokeMethod(
                this, [this, capture, reason, delivering] { endInterruptedRecording(capture, reason, delivering); },
                Qt::QueuedConnection);
        });
}

void AppState::endInterruptedRecording(quint64 capture, const QString &reason, bool delivering)
{
    if (!m_isRecording || capture != m_capture)
        return;
    setIsRecording(false);
    cancelLiveTranscription();
    const std::optional<QString> recording = m_audioRecorder ? m_audioRecorder->stopRecording() : std::nullopt;
    if (recording && delivering) {
        // What was said until the end is transcribed and kept, but not typed into the document
        // as if the dictation were complete.
        TaskHandle::start(
            [this, path = *recording, reason](CancellationToken) { return finishTranscription(path, reason); });
        return;
    }
    if (recording)
        QFile::remove(*recording);
    setRecordingTargetApp(std::nullopt);
    setLastError(QStringLiteral("Failed to start recording: ") + reason);
    setShowError(true);
    if (m_hudController)
        m_hudController->hideHUD();
}

void AppState::handleAudioLevel(float level)
{
    // Queued on this object, so it is dropped when AppState is gone.
    QMetaObject::invokeMethod(
        this, [this, level] { appendLevel(level); }, Qt::QueuedConnection);
}

void AppState::appendLevel(float level)
{
    appendAmplitude(level);
    if (m_amplitudeHistory.size() > amplitudeHistoryLength)
        removeFirstAmplitude();
}
