#pragma once

#include "app/AppState.h"
#include "platform/audio/PulseAudioCapture.h"
#include "platform/audioinputs/FakeAudioInputList.h"
#include "platform/clock/ManualClock.h"
#include "platform/modelhub/FakeModelHub.h"
#include "platform/speech/WhisperSpeechEngine.h"
#include "platform/taskbar/FakeTaskbarPresence.h"
#include "services/audio/AudioRecorder.h"
#include "services/history/HistoryStore.h"
#include "services/transcription/TranscriptionEngine.h"

#include <QTest>

#include <memory>

// The application state with the real recorder on the session's sound server, whisper.cpp and
// an emptied history store. The pipeline's own delays run on the manual clock; the audio and the
// engine run in real time.
struct RealDictation
{
    ManualClock clock;
    ScopedClock scopedClock {clock};
    FakeTaskbarPresence taskbar;
    FakeAudioInputList inputs;
    AppState state {taskbar, inputs};
    std::shared_ptr<AudioRecorder> recorder = std::make_shared<AudioRecorder>(std::make_unique<PulseAudioCapture>());
    std::shared_ptr<TranscriptionEngine> engine = std::make_shared<TranscriptionEngine>(
        std::make_shared<WhisperSpeechEngine>(), std::make_shared<FakeModelHub>());
    std::shared_ptr<HistoryStore> history = std::make_shared<HistoryStore>();

    // Hands the services to the state and loads the tiny model already on disk; false when the
    // load failed.
    bool load()
    {
        history->clearAll();
        state.setAudioRecorder(recorder);
        state.setTranscriptionEngine(engine);
        state.setHistoryStore(history);
        const TaskHandle loading
            = TaskHandle::start([this](CancellationToken) { return state.loadModel(WhisperModelSize::tiny, false); });
        return QTest::qWaitFor([&] { return loading.isFinished(); }, 60000) && engine->isReady();
    }

    // paplay returns once the sound server has played its file; the recording hears the end of it
    // a moment later. Waits until the recorder has taken in another half second of audio.
    bool waitForCaptureToCatchUp() const
    {
        const size_t heard = recorder->liveAudioBufferCopy().size();
        return QTest::qWaitFor([&] { return recorder->liveAudioBufferCopy().size() >= heard + 8000; }, 20000);
    }
};
