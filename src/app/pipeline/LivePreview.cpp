// The live preview of a running dictation: every pass transcribes the newest 15 s of the
// recording and publishes the words that it adds to the previous pass.

#include "app/AppState.h"

#include "LiveWindow.h"

#include "app/livemerge/LiveWindowMerge.h"
#include "platform/clock/Clock.h"
#include "platform/logging/Logger.h"
#include "services/audio/AudioRecorder.h"
#include "services/transcription/TranscriptionEngine.h"

#include <QPointer>

#include <exception>

using namespace std::chrono_literals;

namespace {

constexpr Clock::Duration firstPassDelay = 2s;
constexpr Clock::Duration pauseBetweenPasses = 800ms;

} // namespace

void AppState::startLiveTranscription()
{
    setPreviousWindowResult(QString());
    setLiveTranscriptionStableText(QString());
    setLiveTranscriptionNewText(QString());
    const quint64 dictation = m_dictation;
    setLiveTranscriptionTask(
        TaskHandle::start([this, dictation](CancellationToken token) { return runLivePreview(dictation, token); }));
}

QCoro::Task<> AppState::runLivePreview(quint64 dictation, CancellationToken token)
{
    const QPointer<AppState> self(this);
    // A pass belongs to the preview only while its own task runs for the recording it was
    // started for; stop, cancel, reset and a new start all end that.
    const auto current = [&] { return self && !token.isCancelled() && m_isRecording && isCurrentDictation(dictation); };
    try {
        co_await Clock::current().sleep(firstPassDelay, token);
        while (current()) {
            const std::vector<float> window
                = m_audioRecorder ? LiveWindow::newest(m_audioRecorder->liveAudioBufferCopy()) : std::vector<float>();
            if (!window.empty() && m_transcriptionEngine) {
                // Held for the pass: the engine stays alive across the transcription.
                const std::shared_ptr<TranscriptionEngine> engine = m_transcriptionEngine;
                // Stop, cancel and reset cancel the token, which also ends the engine's work on
                // a window whose text nobody will see.
                const Result<QString> result = co_await engine->transcribeSamples(window, m_selectedLanguage, token);
                // A pass that returns after its dictation moved on publishes nothing.
                if (!current())
                    co_return;
                if (!result)
                    Logger::log(QStringLiteral("[LiveTranscription] Error: ") + result.error());
                else if (!result.value().isEmpty())
                    publishLiveWindow(result.value());
            }
            co_await Clock::current().sleep(pauseBetweenPasses, token);
        }
    } catch (const std::exception &error) {
        Logger::log(QStringLiteral("[LiveTranscription] Error: ") + QString::fromUtf8(error.what()));
    }
}

void AppState::publishLiveWindow(const QString &windowText)
{
    const QString delta = mergeLiveWindow(windowText, m_previousWindowResult);
    if (!delta.isEmpty()) {
        if (!m_liveTranscriptionNewText.isEmpty()) {
            if (m_liveTranscriptionStableText.isEmpty())
                setLiveTranscriptionStableText(m_liveTranscriptionNewText);
            else
                appendToLiveTranscriptionStableText(QLatin1Char(' ') + m_liveTranscriptionNewText);
        }
        setLiveTranscriptionNewText(delta);
    }
    setPreviousWindowResult(windowText);
}
