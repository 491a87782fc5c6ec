#pragma once

#include "ModelShape.h"
#include "SpeechModel.h"

#include <QFuture>
#include <QString>

#include <chrono>
#include <memory>

// Creates speech models from model files.
class SpeechEngine
{
public:
    virtual ~SpeechEngine() = default;

    // Loads the model in `modelFile` on a worker thread. The failure text names the reason
    // ("No such file or directory" when the file is missing).
    virtual QFuture<Result<std::shared_ptr<SpeechModel>>> loadModel(QString modelFile) = 0;

    // The shape of `modelFile` when it is a whole model this engine can load, read without
    // loading it (all zero when the engine cannot tell); the failure says why it cannot be
    // loaded: it cannot be opened ("Permission denied", "No such file or directory"), is not a
    // regular file, or is damaged or incomplete. Safe on any thread.
    virtual Result<ModelShape> checkModelFile(const QString &modelFile) const = 0;

    // For the end of the process: cancels every transcription of this engine's models and waits
    // at most `timeout` until none of its loads and transcriptions runs on a worker any more.
    // False when one still runs. Transcriptions started afterwards fail as cancelled.
    virtual bool shutDown(std::chrono::milliseconds timeout) = 0;
};
