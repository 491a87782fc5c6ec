#pragma once

#include "SpeechEngine.h"

#include <memory>

// The speech engine on whisper.cpp: one whisper context per loaded model (the weights, shared
// read-only) and one whisper state per transcription, so several transcriptions of one model
// run at the same time. Loading and transcribing run on a worker pool of their own.
class WhisperSpeechEngine : public SpeechEngine
{
public:
    WhisperSpeechEngine();
    ~WhisperSpeechEngine() override;

    QFuture<Result<std::shared_ptr<SpeechModel>>> loadModel(QString modelFile) override;
    Status checkModelFile(const QString &modelFile) const override;

    // Input shorter than this is padded with silence: whisper.cpp returns nothing for less
    // than one second of audio.
    static constexpr size_t minimumSamples = 16000;
};
