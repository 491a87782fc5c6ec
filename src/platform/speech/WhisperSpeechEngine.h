#pragma once

#include "SpeechEngine.h"

#include <QtGlobal>

#include <atomic>
#include <memory>

// The speech engine on whisper.cpp: one whisper context per loaded model (the weights, shared
// read-only) and one whisper state per running transcription, kept for the next one, so a live
// pass and a final pass of one model run at the same time. Loads run on a worker pool of their
// own; final passes and live passes each on a long-lived thread of their own.
class WhisperSpeechEngine : public SpeechEngine
{
public:
    WhisperSpeechEngine();
    ~WhisperSpeechEngine() override;

    QFuture<Result<std::shared_ptr<SpeechModel>>> loadModel(QString modelFile) override;
    Result<ModelShape> checkModelFile(const QString &modelFile) const override;
    bool shutDown(std::chrono::milliseconds timeout) override;

    // How many times whisper.cpp has started its encoder, the bulk of a transcription's work,
    // for the models of this engine.
    quint64 encoderRuns() const { return m_encoderRuns->load(); }

    // Input shorter than this is padded with silence: whisper.cpp returns nothing for less
    // than one second of audio.
    static constexpr size_t minimumSamples = 16000;

private:
    // Shared with the models, which may outlive the engine.
    std::shared_ptr<std::atomic<quint64>> m_encoderRuns = std::make_shared<std::atomic<quint64>>(0);
};
